#pragma once
// The journal of unsaved changes on the program's side: what the open of a
// gradebook does with a journal left by a session that is gone (offered back,
// kept aside, or dropped when a save had put it in the file already), and
// what leaving without a save does with it.

namespace tql::ui {

class App;

// After a gradebook is loaded (its password asked, an interrupted in-place
// save put back): "Recover unsaved changes?" when its journal fits it.
void offerRecovery(App& app);

// NO to "Save file first?" or "Save current file first?": the journal goes,
// and with it the file a class made by New was given for it.
void dropUnsavedChanges(App& app);

}  // namespace tql::ui
