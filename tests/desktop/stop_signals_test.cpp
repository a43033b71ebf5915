#include "desktop/stop_signals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

void (*disposition(int signal_number))(int) {
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    return action.sa_handler;
}

TEST(StopSignals, EachStopSignalIsNotedAndNothingElse) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        StopSignals signals;
        EXPECT_EQ(signals.received(), 0);
        raise(signal_number);
        EXPECT_EQ(signals.received(), signal_number);
    }
}

TEST(StopSignals, SigpipeIsIgnoredAndSigquitKeepsItsDefault) {
    StopSignals signals;
    EXPECT_EQ(disposition(SIGPIPE), SIG_IGN);
    raise(SIGPIPE);  // the test process lives on
    EXPECT_EQ(signals.received(), 0);
    EXPECT_EQ(disposition(SIGQUIT), SIG_DFL);
}

TEST(StopSignals, TheDispositionsFoundComeBackAfterwards) {
    {
        StopSignals signals;
        EXPECT_NE(disposition(SIGTERM), SIG_DFL);
    }
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        EXPECT_EQ(disposition(signal_number), SIG_DFL) << signal_number;
    }
}

// Started under nohup: SIGHUP is ignored, and the game keeps it so.
TEST(StopSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    signal(SIGHUP, SIG_IGN);
    {
        StopSignals signals;
        EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
        raise(SIGHUP);
        EXPECT_EQ(signals.received(), 0);
    }
    EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
    signal(SIGHUP, SIG_DFL);
}

// main's StopSignals is in place from the start; the host's inside it sees a
// signal that came before it, and main's handlers are back after it.
TEST(StopSignals, ANestedOneSeesTheSignalsBeforeIt) {
    StopSignals outer;
    raise(SIGTERM);
    {
        StopSignals inner;
        EXPECT_EQ(inner.received(), SIGTERM);
    }
    EXPECT_NE(disposition(SIGTERM), SIG_DFL);
    raise(SIGINT);
    EXPECT_EQ(outer.received(), SIGINT);
}

}  // namespace
