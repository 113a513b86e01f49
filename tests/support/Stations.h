#pragma once
// Several stations working on one shared database at the same moment: each on a thread of
// its own with its own connection, all started together.
#include "support/FirebirdServer.h"

#include "data/Database.h"

#include <QStringList>
#include <QThread>

#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrin::test {

// Opens `count` connections to `databaseName` on `server` (one after the other), holds each unit of work open
// `holdMs` before it commits (so that the stations' units overlap), starts them together on
// `work` and waits for all. Returns the texts of what the stations threw.
inline QStringList runStations(int count, const FirebirdServer &server, const QString &databaseName, int holdMs,
                               const std::function<void(Database &)> &work)
{
    std::latch start(count);
    std::mutex mutex, attaching;
    QStringList failures;
    std::vector<std::thread> stations;
    for (int i = 0; i < count; ++i)
        stations.emplace_back([&] {
            bool started = false;
            try {
                Database db;
                {
                    // Stations attach one after the other, as processes do; they work together.
                    std::lock_guard lock(attaching);
                    db.open(databaseName, server.user(), server.password());
                }
                db.beforeCommit = [holdMs] { QThread::msleep(static_cast<unsigned long>(holdMs)); };
                started = true;
                start.arrive_and_wait();
                work(db);
            } catch (const std::exception &e) {
                if (!started)
                    start.count_down(); // the others do not wait for a station that never came
                std::lock_guard lock(mutex);
                failures << QString::fromUtf8(e.what());
            }
        });
    for (std::thread &s : stations)
        s.join();
    return failures;
}

} // namespace tavrin::test
