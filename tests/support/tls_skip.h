#pragma once
// Skips the rest of a test that needs a completed TLS handshake with a loopback
// server, in a build whose loopback server cannot complete one (Windows: no
// OpenSSL for mingw-w64, and Wine cannot trust a self-signed certificate
// in-process). Tests of refused certificates run everywhere.

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

#define SKIP_WITHOUT_LOOPBACK_TLS()                                     \
    if (!::tavelloq::test_support::LoopbackServer::TlsHandshakesWork()) \
    GTEST_SKIP() << "the loopback server of this build completes no TLS handshake"
