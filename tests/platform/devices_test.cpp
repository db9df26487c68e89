/*
 * Checks the fake drives and printer ports that other tests can script. A test tells the fake how
 * often to fail or whether it is ready, calls it as a program would, and then reads back the
 * counts and bytes it recorded.
 */
#include <gtest/gtest.h>

#include "platform/drives.hpp"
#include "platform/printer_port.hpp"

namespace tql::platform {
namespace {

TEST(FakeDrives, ProbesFailAsToldAndAreCounted)
{
    FakeDrives drives;
    EXPECT_EQ(drives.list(), (std::vector<char>{'A', 'B'}));
    EXPECT_TRUE(drives.probe(0));

    drives.failProbes(0, 2);
    EXPECT_FALSE(drives.probe(0));
    EXPECT_FALSE(drives.probe(0));
    EXPECT_TRUE(drives.probe(0));
    // Failed probes count as well: one at the start, two that failed and one that worked again.
    EXPECT_EQ(drives.probeCount(0), 4);
    EXPECT_EQ(drives.probeCount(1), 0);

    drives.setReady(1, false);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(drives.probe(1));
    drives.setReady(1, true);
    EXPECT_TRUE(drives.probe(1));
    EXPECT_EQ(drives.probeCount(1), 6);
    EXPECT_FALSE(drives.probe(2));  // no such floppy

    EXPECT_TRUE(drives.select('b'));
    EXPECT_EQ(drives.current(), 'B');
    EXPECT_FALSE(drives.select('C'));
    EXPECT_EQ(drives.current(), 'B');

    NoDrives none;
    EXPECT_TRUE(none.list().empty());
    EXPECT_FALSE(none.select('A'));
}

TEST(FakePrinterPort, RecordsTakenBytesAndRefusesAsTold)
{
    FakePrinterPorts ports;
    FakePrinterPort& lpt2 = ports.lpt2;
    // Ports are numbered from 0, so port 1 is the second printer.
    ASSERT_EQ(&ports.port(1), &lpt2);
    ASSERT_TRUE(lpt2.open());
    // The next two sends are refused; the same byte is offered until the third is taken, so 'a' is
    // recorded once.
    lpt2.refuse(2);
    EXPECT_EQ(lpt2.sendByte('a') & kPrinterNotReady, kPrinterTimeOut);
    EXPECT_NE(lpt2.sendByte('a') & kPrinterNotReady, 0u);
    EXPECT_EQ(lpt2.sendByte('a') & kPrinterNotReady, 0u);
    lpt2.setOffline(true);
    EXPECT_EQ(lpt2.status() & kPrinterNotReady, kPrinterOutOfPaper);
    EXPECT_NE(lpt2.sendByte('b') & kPrinterNotReady, 0u);
    lpt2.setOffline(false);
    EXPECT_EQ(lpt2.sendByte('c') & kPrinterNotReady, 0u);
    EXPECT_EQ(lpt2.bytes(), (std::vector<std::uint8_t>{'a', 'c'}));
    // Two refusals as told, plus the one while offline.
    EXPECT_EQ(lpt2.refused(), 3);
    EXPECT_TRUE(ports.lpt1.bytes().empty());
}

}  // namespace
}  // namespace tql::platform
