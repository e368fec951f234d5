#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tarvine/core/channel.hpp"

using namespace std::chrono_literals;
using tarvine::core::RecvError;

TEST(Channel, QueuedMessagesOutliveTheSendersThenTheEndIsSeen) {
    auto [tx, rx] = tarvine::core::unbounded_channel<std::string>();
    {
        auto second = tx;
        ASSERT_TRUE(tx.send("a"));
        ASSERT_TRUE(second.send("b"));
    }
    EXPECT_EQ(rx.try_recv().value(), "a");
    { auto gone = std::move(tx); }
    // The last sender is gone, but what it queued is still delivered.
    EXPECT_EQ(rx.recv().value(), "b");
    EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
    EXPECT_EQ(rx.try_recv().error(), RecvError::Disconnected);
    EXPECT_EQ(tarvine::core::message(RecvError::Disconnected),
              "receiving on an empty and disconnected channel");
}

TEST(Channel, SendToAVanishedReceiverHandsTheMessageBackAndDropsWhatWasQueued) {
    auto [tx, rx] = tarvine::core::unbounded_channel<tarvine::core::ReplySender<int>>();
    auto [reply, waiting] = tarvine::core::reply_channel<int>();
    ASSERT_TRUE(tx.send(std::move(reply)));
    { auto gone = std::move(rx); }
    // The queued reply slot died with the receiver: its waiter is released.
    EXPECT_EQ(waiting.recv().error(), RecvError::Disconnected);

    auto [reply2, waiting2] = tarvine::core::reply_channel<int>();
    auto back = tx.send(std::move(reply2));
    ASSERT_FALSE(back);
    ASSERT_TRUE(std::move(back.error()).send(7));  // the handed-back slot still works
    EXPECT_EQ(waiting2.recv().value(), 7);
    EXPECT_FALSE(tx.receiver_alive());
}

TEST(Channel, WaitsEndOnADeadlineButAQueuedMessageWinsOverAPassedOne) {
    auto [tx, rx] = tarvine::core::unbounded_channel<int>();
    EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
    EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + 5ms).error(), RecvError::Timeout);
    ASSERT_TRUE(tx.send(3));
    EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() - 1s).value(), 3);

    std::jthread late([tx = tx] {
        std::this_thread::sleep_for(20ms);
        (void)tx.send(4);
    });
    EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + 10s).value(), 4);
}

TEST(Channel, BoundedChannelHoldsProducersBack) {
    auto [tx, rx] = tarvine::core::bounded_channel<int>(1);
    ASSERT_TRUE(tx.try_send(1));
    EXPECT_EQ(tx.try_send(2).error(), 2);  // full

    std::atomic<bool> sent{false};
    std::jthread producer([&, tx = tx] {
        (void)tx.send(2);
        sent = true;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(sent.load());
    EXPECT_EQ(rx.recv().value(), 1);
    EXPECT_EQ(rx.recv().value(), 2);
    producer.join();
    EXPECT_TRUE(sent.load());
}

TEST(Channel, ManyProducersKeepTheirOwnOrder) {
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    auto [tx, rx] = tarvine::core::unbounded_channel<std::pair<int, int>>();
    {
        std::vector<std::jthread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([p, tx = tx] {
                for (int i = 0; i < kEach; ++i) (void)tx.send({p, i});
            });
        }
        auto gone = std::move(tx);
    }
    std::vector<int> next(kProducers, 0);
    int total = 0;
    while (auto m = rx.recv()) {
        ASSERT_EQ(m->second, next[static_cast<std::size_t>(m->first)]++);
        ++total;
    }
    EXPECT_EQ(total, kProducers * kEach);
}

TEST(ReplyChannel, OneValueOrTheEnd) {
    {
        auto [tx, rx] = tarvine::core::reply_channel<std::string>();
        std::jthread worker([tx = std::move(tx)]() mutable { (void)std::move(tx).send("done"); });
        EXPECT_EQ(rx.recv().value(), "done");
    }
    {
        auto [tx, rx] = tarvine::core::reply_channel<std::string>();
        EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
        EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + 5ms).error(), RecvError::Timeout);
        { auto gone = std::move(tx); }
        EXPECT_EQ(rx.recv().error(), RecvError::Disconnected);
    }
    {
        auto [tx, rx] = tarvine::core::reply_channel<std::string>();
        { auto gone = std::move(rx); }
        EXPECT_FALSE(tx.receiver_alive());
        EXPECT_EQ(std::move(tx).send("late").error(), "late");
    }
}
