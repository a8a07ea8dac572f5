#pragma once

#include "handlers/ugcresource/ugcservice/kugcasyncaction.h"
#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"
#include "storestub/storestubcloud.h"
#include "storestub/storestubserver.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>

namespace pivratest {

// A fixture for UGC steps that talk to the store: a fresh stand-in store server as the "pivraapivym"
// domain, the store's base library (network service) and the core-lite library installed, the
// server's host allowed for transfers, the cloud delete URL pointed at the server, no upload roots
// set, and the stand-ins' recorders cleared.
class UgcStepTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    storestub::StoreStubCloud& cloud() { return server.cloud(); }

    // Gives step the shared record and logs its answers in calls as "progress:<p>", "success" and
    // "failure:<code>"; the record of the last answer goes to reported.
    void attach(KUgcAsyncAction& step, std::shared_ptr<KUgcResourceInfo> info);
    // Runs the event loop until a success or failure was logged; false after timeoutMs.
    bool waitForAnswer(int timeoutMs = 10000);
    // Clears calls, attaches step, runs it and waits for its answer, expecting exactly one; the last
    // call ("success", "failure:<code>"), empty when none came.
    QString runStep(KUgcAsyncAction& step, std::shared_ptr<KUgcResourceInfo> info);
    int answers() const;

    storestub::StoreStubServer server;
    std::shared_ptr<KUgcResourceInfo> record;
    QStringList calls;
    KUgcResourceInfo reported;
};

} // namespace pivratest
