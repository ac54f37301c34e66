#include "base/Mailbox.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vx;

namespace {

// A frame-sized value that counts how many copies of it are alive.
struct Tracked {
    static inline std::atomic<int> live{0};
    explicit Tracked(int n) : number(n), buffer(std::make_shared<Buffer>()) {}
    int number;
    struct Buffer {
        Buffer() { ++live; }
        ~Buffer() { --live; }
    };
    std::shared_ptr<Buffer> buffer;
};

void pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(Mailbox, ABusyReceiverHoldsOneValueAndGetsTheNewestOnce) {
    QObject receiver;
    std::vector<int> delivered;
    Mailbox<Tracked> box(&receiver, [&](Tracked t) { delivered.push_back(t.number); });
    // The main thread stays busy (it only waits) while another thread hands over 60 values.
    int mostAlive = 0;
    std::thread producer([&, sender = box.sender()] {
        for (int i = 1; i <= 60; ++i) {
            sender.put(Tracked(i));
            mostAlive = std::max(mostAlive, Tracked::live.load());
        }
    });
    producer.join();
    EXPECT_LE(mostAlive, 2); // the one in the slot and the one being handed over
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(box.wakeUps(), 1u);
    EXPECT_EQ(box.replaced(), 59u);
    pump();
    EXPECT_EQ(delivered, std::vector<int>{60});
    EXPECT_EQ(Tracked::live, 0);

    // The next burst wakes the receiver again.
    box.put(Tracked(61));
    box.put(Tracked(62));
    pump();
    EXPECT_EQ(delivered, (std::vector<int>{60, 62}));
    EXPECT_EQ(box.wakeUps(), 2u);
}

TEST(Mailbox, NothingArrivesAfterClearOrOnceTheMailboxIsGone) {
    QObject receiver;
    int delivered = 0;
    auto box = std::make_unique<Mailbox<Tracked>>(&receiver, [&](Tracked) { ++delivered; });
    const auto sender = box->sender();
    sender.put(Tracked(1));
    box->clear(); // the wake-up is already posted; it finds nothing
    pump();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(Tracked::live, 0);

    sender.put(Tracked(2));
    box.reset(); // the value goes with it, and the posted wake-up does nothing
    EXPECT_EQ(Tracked::live, 0);
    sender.put(Tracked(3)); // a producer that outlives the mailbox is ignored
    pump();
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(Tracked::live, 0);
}
