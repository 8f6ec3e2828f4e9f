#pragma once
// Skips the rest of a test that needs a completed TLS handshake with a loopback
// server, in a build where the client cannot be made to trust the server's
// certificate: Windows outside Wine, where that would take a change to the
// machine's own root store (under Wine the test set-up puts the certificate into
// the build's own prefix, see tests/support/windows/test_certificates.h). Tests
// of refused certificates run everywhere.

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

#define SKIP_WITHOUT_LOOPBACK_TLS()                                                      \
    if (!::tavelloq::test_support::LoopbackServer::TlsHandshakesWork())                  \
    GTEST_SKIP() << "the loopback server's certificate cannot be trusted in this build " \
                    "(Windows outside Wine: it would take the machine's own root store)"
