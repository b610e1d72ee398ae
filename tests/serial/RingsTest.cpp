// The two byte rings: capacity, drop rule, TxPut backlog rule, RxGet/RxWaitFor and a
// two-thread run that checks every byte.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "Clock.h"
#include "Rings.h"
#include "SerialState.h"

using namespace quillet;

namespace {

// Tests the receive and transmit rings from a clean start, which this function gives by zeroing
// the indexes and the drop counter and removing the event pump. Each ring has one writer that
// moves the write index and one reader that moves the read index; equal indexes mean empty, so one
// slot stays unused. Many tests place the indexes directly to reach a wrap or a given backlog
// without moving real data. The last two run both sides at once. Indexes may be reset only while
// no other thread uses the rings.
void ResetRings() {
  RxRing.read.store(0);
  RxRing.write.store(0);
  TxQueue.read.store(0);
  TxQueue.write.store(0);
  RxDroppedBytes.store(0);
  SetEventPump(nullptr);
}

// The i >> 8 term shifts each block of 256, which would otherwise repeat exactly. With seed 1,
// v[0] is 7 and v[256] is 8, so data off by a whole block is noticed.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return v;
}

class RingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRings(); }
  void TearDown() override { ResetRings(); }
};

TEST_F(RingsTest, RxRingHolds262143BytesAndDropsTheNext) {
  // Start at an odd place so the fill wraps around the end of the buffer.
  RxRing.read.store(1000);
  RxRing.write.store(1000);
  // One byte less than the size is the most that fits. From 1000 the write index wraps round to
  // 999, just behind the read index.
  auto data = Pattern(RxRingSize - 1);
  EXPECT_EQ(RxPut(data), RxRingSize - 1);
  EXPECT_EQ(RxRing.Backlog(), RxRingSize - 1);
  EXPECT_EQ(RxDroppedBytes.load(), 0u);
  // 262143 * 100 / 262144 is cut to 99, so even a full ring does not show 100.
  EXPECT_EQ(RxUsagePercent(), 99);

  const std::uint8_t extra[3] = {1, 2, 3};
  // A full ring refuses new bytes and counts them instead of overwriting unread ones.
  EXPECT_EQ(RxPut(extra), 0u);
  EXPECT_EQ(RxDroppedBytes.load(), 3u);

  // The ring keeps its oldest content, in order.
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::uint8_t b = 0;
    ASSERT_TRUE(RxGet(b, 0));
    ASSERT_EQ(b, data[i]) << "at " << i;
  }
  std::uint8_t b = 7;
  // A failed read also sets the output to 0, so a stale value cannot be taken for data.
  EXPECT_FALSE(RxGet(b, 0));
  EXPECT_EQ(b, 0);
}

TEST_F(RingsTest, RxPutStoresWhatFitsOfAChunk) {
  // Leaves exactly 10 free places: of the 25 bytes that follow, 10 are stored and 15 counted as
  // dropped.
  auto fill = Pattern(RxRingSize - 11);
  ASSERT_EQ(RxPut(fill), fill.size());
  auto chunk = Pattern(25, 9);
  EXPECT_EQ(RxPut(chunk), 10u);
  EXPECT_EQ(RxDroppedBytes.load(), 15u);
  RxDiscard();
  EXPECT_TRUE(RxRing.Empty());
}

TEST_F(RingsTest, UsagePercentIsIntegerDivision) {
  struct Case { std::uint32_t backlog; int percent; };
  // The step to 1 lies between 2621 and 2622: 262100 / 262144 gives 0 and 262200 / 262144 gives 1.
  for (Case c : {Case{0, 0}, Case{2621, 0}, Case{2622, 1}, Case{131072, 50}, Case{RxRingSize - 1, 99}}) {
    ResetRings();
    RxRing.read.store(200000);
    // With a backlog of 131072 the write index wraps to 68928, below the read index, so the usage
    // must be worked out modulo the ring size.
    RxRing.write.store((200000 + c.backlog) % RxRingSize);
    EXPECT_EQ(RxUsagePercent(), c.percent) << c.backlog;
  }
}

TEST_F(RingsTest, TxPutQueuesInOrderAcrossTheWrap) {
  // Five places remain before the end, so "hello" goes there and " world" starts again at index 0.
  TxQueue.read.store(TxQueueSize - 5);
  TxQueue.write.store(TxQueueSize - 5);
  ASSERT_TRUE(TxPut(std::string_view("hello world")));
  std::uint8_t out[64];
  const std::size_t n = TxPeek(out);
  ASSERT_EQ(n, 11u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "hello world");
  // TxPeek copies without taking, so the reader confirms with TxAdvance how much it really sent.
  // After 6 bytes, "world" is still there to peek at.
  TxAdvance(6);
  EXPECT_EQ(TxQueue.Backlog(), 5u);
  EXPECT_EQ(TxPeek(out), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "world");
}

TEST_F(RingsTest, TxPutBacklogRule) {
  // Backlog of 270: a 255-byte string is queued (270 < 271); at 271 it is not.
  struct Case { std::uint32_t backlog; std::size_t len; bool queued; };
  // A string is accepted while the backlog is below its length plus 16: 271 for 255 bytes and 16
  // for an empty one. Each limit is tried just below and at the edge.
  for (Case c : {Case{270, 255, true}, Case{15, 0, true}, Case{16, 0, false}, Case{271, 255, false}}) {
    ResetRings();
    TxQueue.write.store(c.backlog);
    std::vector<std::uint8_t> s(c.len, 'x');
    const Stamp t0 = NowMs();
    EXPECT_EQ(TxPut(s), c.queued) << c.backlog << "/" << c.len;
    if (!c.queued) {
      // A refused string is not turned down at once: TxPut waits about 200 ms for room, and on
      // giving up it has queued nothing.
      EXPECT_GT(ElapsedMs(t0), 199) << "gave up too early";
      EXPECT_EQ(TxQueue.Backlog(), c.backlog);
    } else {
      EXPECT_EQ(TxQueue.Backlog(), c.backlog + c.len);
    }
  }
}

TEST_F(RingsTest, TxPutCutsLongStringsTo255) {
  std::vector<std::uint8_t> s = Pattern(400);
  ASSERT_TRUE(TxPut(s));
  // The excess is cut off silently: TxPut still returns true, and the first 255 bytes are the ones
  // kept.
  EXPECT_EQ(TxQueue.Backlog(), 255u);
  std::vector<std::uint8_t> out(400);
  ASSERT_EQ(TxPeek(out), 255u);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 255, s.begin()));
}

TEST_F(RingsTest, TxPutWaitsForTheConsumerToDrain) {
  // 400 is far above the limit of 19 for a 3-byte string, so TxPut has to wait. The consumer
  // drains the queue after 60 ms, well inside the waiting time.
  TxQueue.write.store(400);
  std::thread consumer([] {
    SleepMs(60);
    TxAdvance(400);
  });
  EXPECT_TRUE(TxPut(std::string_view("abc")));
  consumer.join();
  EXPECT_EQ(TxQueue.Backlog(), 3u);
}

std::atomic<int> PumpCalls{0};
void CountingPump() { PumpCalls.fetch_add(1); }

TEST_F(RingsTest, RxGetWithoutTimeoutNeverPumps) {
  SetEventPump(&CountingPump);
  PumpCalls.store(0);
  std::uint8_t b = 5;
  // A timeout of 0 means a single look at the ring. Pumping events here could let other handlers
  // run in the middle of the caller's work.
  EXPECT_FALSE(RxGet(b, 0));
  EXPECT_EQ(PumpCalls.load(), 0);
  EXPECT_EQ(b, 0);
}

TEST_F(RingsTest, RxGetWaitsAndPumpsUntilAByteArrives) {
  SetEventPump(&CountingPump);
  PumpCalls.store(0);
  // The byte comes from another thread after 50 ms, so RxGet must go through its waiting loop,
  // where the pump is called.
  std::thread producer([] {
    SleepMs(50);
    const std::uint8_t x[1] = {42};
    RxPut(x);
  });
  std::uint8_t b = 0;
  EXPECT_TRUE(RxGet(b, 2000));
  producer.join();
  EXPECT_EQ(b, 42);
  EXPECT_GT(PumpCalls.load(), 0);
}

TEST_F(RingsTest, RxGetTimesOut) {
  const Stamp t0 = NowMs();
  std::uint8_t b = 1;
  EXPECT_FALSE(RxGet(b, 100));
  EXPECT_GT(ElapsedMs(t0), 100);
}

TEST_F(RingsTest, RxWaitForSkipsOtherBytes) {
  const std::uint8_t x[3] = {21, 21, 6};
  RxPut(x);
  // The two 21s are taken and thrown away on the way to the 6, so a caller must not need them
  // afterwards.
  EXPECT_TRUE(RxWaitFor(6, 3000));
  EXPECT_TRUE(RxRing.Empty());
}

TEST_F(RingsTest, RxWaitForStopsAtTheExpectedByte) {
  const std::uint8_t x[4] = {21, 6, 9, 8};
  RxPut(x);
  EXPECT_TRUE(RxWaitFor(6, 3000));
  // The 9 and 8 behind the match stay for the next reader.
  EXPECT_EQ(RxRing.Backlog(), 2u);
}

TEST_F(RingsTest, RxWaitForTimesOutWithoutTakingBytes) {
  const Stamp t0 = NowMs();
  EXPECT_FALSE(RxWaitFor(6, 150));
  EXPECT_GT(ElapsedMs(t0), 150);
}

TEST_F(RingsTest, FlushRingsWithoutSerialThreadEmptiesBoth) {
  // With no thread to shake hands with, FlushRings may empty both rings itself. This check guards
  // that assumption, since the flag is global.
  ASSERT_FALSE(SerialThreadRunning.load());
  const std::uint8_t x[5] = {1, 2, 3, 4, 5};
  RxPut(x);
  ASSERT_TRUE(TxPut(std::string_view("queued")));
  FlushRings();
  EXPECT_TRUE(RxRing.Empty());
  EXPECT_TRUE(TxQueue.Empty());
  EXPECT_FALSE(SerialPause.load());
}

TEST_F(RingsTest, DeferredTxDiscardDropsOnlyBytesQueuedBeforeTheFlush) {
  // A thread that seems to run but never answers the hand-shake (stuck in a write).
  SerialThreadRunning.store(true);
  ASSERT_TRUE(TxPut(std::string_view("old bytes")));
  // The flush gets no answer and may not move the read index, which a running write relies on. It
  // just remembers where the queue ended, for HonourTxDiscard to use later.
  FlushRings();
  SerialThreadRunning.store(false);
  EXPECT_EQ(TxQueue.Backlog(), 9u) << "must not move indexes under a running write";
  ASSERT_TRUE(TxPut(std::string_view("new")));
  HonourTxDiscard();
  std::uint8_t out[16];
  // Of 12 queued bytes the 9 from before the flush are gone, and the 3 added after it survive.
  ASSERT_EQ(TxPeek(out), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "new");
  HonourTxDiscard();  // a second call has nothing left to do
  EXPECT_EQ(TxQueue.Backlog(), 3u);
}

TEST_F(RingsTest, DeferredTxDiscardNeverMovesTheReadIndexBack) {
  SerialThreadRunning.store(true);
  ASSERT_TRUE(TxPut(std::string_view("0123456789")));
  // The flush marks position 10. The read index then goes on to 12, so jumping to the mark would
  // send "ab" a second time; the discard must see that it is already past.
  FlushRings();
  SerialThreadRunning.store(false);
  // The stuck write came back having sent everything, and more was queued and taken.
  TxAdvance(10);
  ASSERT_TRUE(TxPut(std::string_view("abcdef")));
  TxAdvance(2);
  HonourTxDiscard();
  std::uint8_t out[16];
  ASSERT_EQ(TxPeek(out), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "cdef");
}

// Two threads hammer each ring; every byte must arrive once, in order.
TEST_F(RingsTest, TwoThreadStressKeepsEveryByte) {
  // Nearly 23 times the ring size, so the indexes wrap many times during the run.
  constexpr std::size_t Total = 6'000'000;
  std::atomic<bool> done{false};
  std::uint64_t sentSum = 0, gotSum = 0;
  std::size_t got = 0;
  bool orderOk = true;
  std::thread producer([&] {
    std::uint8_t chunk[250];
    std::size_t sent = 0;
    std::uint32_t x = 12345;
    while (sent < Total) {
      const std::size_t room = RxRing.Free();
      // Limited to the free room, so nothing may be dropped. The reader can only add room between
      // this look and RxPut, never take it away. When the ring is full n is 0 and the loop tries
      // again.
      std::size_t n = std::min<std::size_t>({room, sizeof chunk, Total - sent, 1 + (x % 250)});
      x = x * 1103515245u + 12345u;
      for (std::size_t i = 0; i < n; ++i) {
        // The byte depends just on its position, so the reader can work out the same value without
        // sharing any data with the producer.
        chunk[i] = static_cast<std::uint8_t>((sent + i) * 2654435761u >> 13);
        // The weight of 1 to 7 changes with the position, so swapped bytes alter the sum, which a
        // plain total would miss.
        sentSum += chunk[i] * ((sent + i) % 7 + 1);
      }
      if (n) {
        ASSERT_EQ(RxPut(std::span(chunk, n)), n);
      }
      sent += n;
    }
    done.store(true);
  });
  std::uint8_t b = 0;
  while (got < Total) {
    if (!RxGet(b, 0)) {
      // done is set after the last put, so the order matters: once it is seen, an empty ring is
      // final. Bytes that came in after the failed RxGet make Empty() false, and the loop goes on.
      if (done.load() && RxRing.Empty()) break;
      continue;
    }
    const std::uint8_t want = static_cast<std::uint8_t>(got * 2654435761u >> 13);
    if (b != want) orderOk = false;
    gotSum += b * (got % 7 + 1);
    ++got;
  }
  // The join must come before the comparison, because sentSum is a plain variable written by the
  // producer.
  producer.join();
  EXPECT_EQ(got, Total);
  EXPECT_TRUE(orderOk);
  EXPECT_EQ(gotSum, sentSum);
  EXPECT_EQ(RxDroppedBytes.load(), 0u);
}

TEST_F(RingsTest, TwoThreadStressOnTxQueue) {
  constexpr std::size_t Strings = 40000;
  std::atomic<bool> done{false};
  std::size_t expected = 0;
  std::thread consumer([&] {
    std::uint8_t out[250];
    std::size_t pos = 0;
    bool ok = true;
    // Stops only when the producer has finished and the queue is empty, so the tail is not lost.
    while (!done.load() || !TxQueue.Empty()) {
      const std::size_t n = TxPeek(out);
      // Take only part of what was copied sometimes, as a short write would.
      const std::size_t take = n > 3 ? n - (pos % 3) : n;
      for (std::size_t i = 0; i < take; ++i) ok = ok && out[i] == static_cast<std::uint8_t>(pos + i);
      TxAdvance(take);
      pos += take;
    }
    EXPECT_TRUE(ok);
    expected = pos;
  });
  std::vector<std::uint8_t> s(255);
  std::size_t queued = 0;
  for (std::size_t k = 0; k < Strings; ++k) {
    const std::size_t len = k % 200 + 1;
    for (std::size_t i = 0; i < len; ++i) s[i] = static_cast<std::uint8_t>(queued + i);
    // Wait here rather than in TxPut's 20 ms sleeps; the consumer keeps running meanwhile.
    while (TxQueue.Backlog() >= len + 16) {
    }
    ASSERT_TRUE(TxPut(std::span(s.data(), len)));
    queued += len;
  }
  done.store(true);
  consumer.join();
  // expected is written by the consumer as it ends, so it may be read only after the join. Equal
  // totals show that no byte was lost or sent twice.
  EXPECT_EQ(expected, queued);
}

}  // namespace
