#pragma once
// Sounds. The PC speaker tones become the terminal bell; the pitch and length
// are kept so that a test can tell the alert tone (1500 Hz) from the refusal
// tone (1800 Hz).

namespace tql::platform {

class Tone {
public:
    virtual ~Tone() = default;
    // ticks are PC clock ticks of about 1/18 second.
    virtual void sound(int hertz, int ticks) = 0;
};

// The tones the program uses.
inline constexpr int kAlertHz = 1500;   // one tick: errors
inline constexpr int kRefuseHz = 1800;  // two ticks: a key that cannot be taken

}  // namespace tql::platform
