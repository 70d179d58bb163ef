// Packet codecs and the send path: decoding a full read buffer, encoding
// into held output, and streaming through the send path against plain
// writes of 4096 bytes.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "connection.h"
#include "log.h"
#include "mem.h"
#include "packets.h"
#include "packets_generic.h"
#include "test_socket.h"
#include "worklist.h"

namespace {

using bytes = std::vector<unsigned char>;

// The chat message and the values triple are the real layouts; the others
// stand in for layouts still to be built: a city-like record with a city
// map, a bit string and a worklist, and a ruleset-like record with names and
// a list.
struct city_record {
  int id, owner, x, y, size;
  char name[32];
  char city_map[26];
  char improvements[70];
  worklist wl;
};

// Read and written as type 61. name and graphic hold at most 31 characters and the terminator.
struct ruleset_record {
  int id, move_rate;
  char name[32], graphic[32];
  // A list closed by -1. In a decoded record it is a block of its own that record_free releases;
  // in the record of encode_mixed it points at the static ROLES and must not be freed.
  int *roles;
};

// Decodes a type 15 packet into a heap record that the caller frees through record_free. The reads
// must keep the order and widths of write_city, which differ from the struct's order: on the wire
// size comes after the name.
void *read_city(connection *pc)
{
  auto *p = static_cast<city_record *>(QEL_MALLOC(sizeof(city_record)));
  packet_iter piter;
  packet_iter_init(&piter, pc);
  p->id = packet_iter_uint16(&piter);
  p->owner = packet_iter_uint8(&piter);
  p->x = packet_iter_uint8(&piter);
  p->y = packet_iter_uint8(&piter);
  packet_iter_string(&piter, p->name, sizeof(p->name));
  p->size = packet_iter_uint8(&piter);
  packet_iter_city_map(&piter, p->city_map, sizeof(p->city_map));
  packet_iter_bit_string(&piter, p->improvements, sizeof(p->improvements));
  packet_iter_worklist(&piter, &p->wl);
  packet_iter_finish(&piter, pc);
  // Takes the decoded packet off the buffer, so that the next call of connection_next_packet meets
  // the one behind it; without this the loop in decode_benchmark would not advance.
  buffer_drop_packet(&pc->buffer);
  return p;
}

// The mirror of read_city: a field added, moved or widened here needs the same change there. The
// number 15 is also the index under which decoders_install registers the reader.
void write_city(connection *pc, const city_record *p)
{
  packet_writer pw;
  packet_writer_start(&pw, 15);
  packet_writer_uint16(&pw, p->id);
  packet_writer_uint8(&pw, p->owner);
  packet_writer_uint8(&pw, p->x);
  packet_writer_uint8(&pw, p->y);
  packet_writer_string(&pw, p->name);
  packet_writer_uint8(&pw, p->size);
  packet_writer_city_map(&pw, p->city_map);
  packet_writer_bit_string(&pw, p->improvements);
  packet_writer_worklist(&pw, &p->wl);
  packet_writer_send(&pw, pc);
}

void *read_ruleset(connection *pc)
{
  auto *p = static_cast<ruleset_record *>(QEL_MALLOC(sizeof(ruleset_record)));
  packet_iter piter;
  packet_iter_init(&piter, pc);
  p->id = packet_iter_uint8(&piter);
  p->move_rate = packet_iter_uint8(&piter);
  packet_iter_string(&piter, p->name, sizeof(p->name));
  packet_iter_string(&piter, p->graphic, sizeof(p->graphic));
  packet_iter_uint8_list(&piter, &p->roles, -1);
  packet_iter_finish(&piter, pc);
  buffer_drop_packet(&pc->buffer);
  return p;
}

void write_ruleset(connection *pc, const ruleset_record *p)
{
  packet_writer pw;
  packet_writer_start(&pw, 61);
  packet_writer_uint8(&pw, p->id);
  packet_writer_uint8(&pw, p->move_rate);
  packet_writer_string(&pw, p->name);
  packet_writer_string(&pw, p->graphic);
  packet_writer_uint8_list(&pw, p->roles, -1);
  packet_writer_send(&pw, pc);
}

// Frees what a decoder returned. Only type 61 owns a second block, the roles list, which has to go
// before the record that points at it.
void record_free(int type, void *record)
{
  if (type == 61) {
    free(static_cast<ruleset_record *>(record)->roles);
  }
  free(record);
}

generic_message_packet small_message()
{
  generic_message_packet m = {"", 3, 4, -1};  // 10 bytes on the wire
  return m;
}

const int ROLES[] = {1, 4, 9, 12, -1};

city_record sample_city()
{
  city_record c = {};
  c.id = 4242;
  c.owner = 3;
  c.x = 40;
  c.y = 21;
  c.size = 7;
  strcpy(c.name, "Harbourtown");
  // 25 digits, which with the terminator fill the 26 bytes of city_map exactly.
  strcpy(c.city_map, "2101200110210120110021102");
  // The string is 68 characters long, indexes 0 to 67, with '1' at 5 and 30; the terminator at 68
  // still fits the 70 bytes.
  memset(c.improvements, '0', 68);
  c.improvements[5] = c.improvements[30] = '1';
  c.improvements[68] = '\0';
  worklist_set_empty(&c.wl);
  c.wl.ids[0] = 70;
  c.wl.ids[1] = 12;
  // The end mark makes this a list of two entries, 70 and 12.
  c.wl.ids[2] = WORKLIST_END;
  return c;
}

// A connection record whose send side is held and never written: encoders
// run into its buffer, which the benchmark empties.
struct bench_connection {
  std::unique_ptr<connection> pc{static_cast<connection *>(QEL_CALLOC(1, sizeof(connection)))};
  int peer = -1;

  bench_connection()
  {
    int socks[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, socks);
    connection_init(pc.get(), socks[0]);
    peer = socks[1];
  }
  // Runs before the members are destroyed, so pc can still be read for its socket.
  ~bench_connection()
  {
    close(pc->sock);
    close(peer);
  }
};

// Fills a read buffer with as many packets as fit, written by `encode`.
bytes buffer_of_packets(const std::function<void(connection *, int)> &encode)
{
  bench_connection bc;
  // Has to come before the first encode, so that the packets gather in output_buffer, from where
  // they are copied, and do not go to the socket.
  connection_hold_output(bc.pc.get());
  for (int i = 0; bc.pc->output_buffer.ndata < MAX_LEN_PACKET; i++) {
    int before = bc.pc->output_buffer.ndata;
    encode(bc.pc.get(), i);
    if (bc.pc->output_buffer.ndata > MAX_LEN_PACKET) {
      // The packet that crossed the limit is cut off again, so the result ends on a whole packet
      // and fits a read buffer. A packet ending exactly at MAX_LEN_PACKET is kept, and the loop
      // condition then stops.
      bc.pc->output_buffer.ndata = before;
      break;
    }
  }
  const packet_buffer &out = bc.pc->output_buffer;
  return bytes(out.data, out.data + out.ndata);
}

void encode_mixed(connection *pc, int i)
{
  // The two larger records are static, so that their construction is paid once and stays out of
  // the cost of later calls.
  static const city_record city = sample_city();
  static const ruleset_record rules = {7, 3, "Musketeers", "u.musketeers",
                                       const_cast<int *>(ROLES)};
  generic_message_packet chat = {"Game: Harbourtown is finished building Harbour.", 10,
                                 12, 17};
  generic_values_packet values = {4242, 123456, -1};
  // Calls with i = 0, 1, 2, 3 give chat, city, values and ruleset, and i = 4 starts again with
  // chat.
  switch (i % 4) {
  case 0: write_packet_generic_message(pc, PKT_CHAT_MSG, &chat); break;
  case 1: write_city(pc, &city); break;
  case 2: write_packet_generic_values(pc, PKT_CITY_OPTIONS, &values); break;
  case 3: write_ruleset(pc, &rules); break;
  }
}

void encode_small(connection *pc, int)
{
  static const generic_message_packet m = small_message();
  write_packet_generic_message(pc, PKT_CHAT_MSG, &m);
}

// The stand-ins take the place of the catalogue's placeholders.
void decoders_install()
{
  log_setup(nullptr, LOG_FATAL, nullptr);
  packet_decoders[15] = read_city;
  packet_decoders[61] = read_ruleset;
}

void decode_benchmark(benchmark::State &state, const bytes &input)
{
  decoders_install();
  bench_connection bc;
  connection *pc = bc.pc.get();
  int packets = 0;
  for (auto _ : state) {
    // Decoding uses the buffer up, so each iteration starts from a fresh copy, whose cost is part
    // of the figure. The input must not exceed the read buffer, which buffer_of_packets ensures.
    memcpy(pc->buffer.data, input.data(), input.size());
    pc->buffer.ndata = static_cast<int>(input.size());
    int type;
    // Counts one iteration only; since the input is the same each time, the last count times the
    // iterations gives the total.
    packets = 0;
    while (void *record = connection_next_packet(pc, &type)) {
      // Freed inside the timed loop: the figure covers allocating and releasing a record as well
      // as decoding it.
      record_free(type, record);
      packets++;
    }
    benchmark::DoNotOptimize(pc->buffer.ndata);
  }
  state.SetItemsProcessed(state.iterations() * packets);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.size()));
  state.counters["packets"] = packets;
  // The count is per iteration, so the library multiplies it by the iterations; the inverted rate
  // is the time per packet in seconds.
  state.counters["ns/packet"] = benchmark::Counter(
      static_cast<double>(packets), benchmark::Counter::kIsIterationInvariantRate
                                        | benchmark::Counter::kInvert);
}

void encode_benchmark(benchmark::State &state,
                      const std::function<void(connection *, int)> &encode)
{
  bench_connection bc;
  connection *pc = bc.pc.get();
  connection_hold_output(pc);
  int64_t packets = 0, total = 0;
  for (auto _ : state) {
    pc->output_buffer.ndata = 0;
    int i = 0;
    // The last packet starts at MAX_LEN_PACKET - 201 at the latest, so one of up to 201 bytes
    // still ends within the limit.
    while (pc->output_buffer.ndata < MAX_LEN_PACKET - 200) {
      encode(pc, i++);
    }
    packets += i;
    total += pc->output_buffer.ndata;
  }
  state.SetItemsProcessed(packets);
  state.SetBytesProcessed(total);
  // Here packets already sums all iterations, hence the plain rate and not the iteration-invariant
  // one of decode_benchmark.
  state.counters["ns/packet"] = benchmark::Counter(
      static_cast<double>(packets), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DecodeSmallPackets(benchmark::State &state)
{
  decode_benchmark(state, buffer_of_packets(encode_small));
}
BENCHMARK(BM_DecodeSmallPackets);

void BM_DecodeMixedPackets(benchmark::State &state)
{
  decode_benchmark(state, buffer_of_packets(encode_mixed));
}
BENCHMARK(BM_DecodeMixedPackets);

void BM_EncodeSmallPackets(benchmark::State &state)
{
  encode_benchmark(state, encode_small);
}
BENCHMARK(BM_EncodeSmallPackets);

void BM_EncodeMixedPackets(benchmark::State &state)
{
  encode_benchmark(state, encode_mixed);
}
BENCHMARK(BM_EncodeMixedPackets);

constexpr size_t STREAM_BYTES = 50 * 1000 * 1000;

// Reads `total` bytes from the socket on its own thread.
std::thread reader_start(int sock, size_t total)
{
  // Socket and total are captured by value, because the thread outlives this call. The caller must
  // join it before closing the socket.
  return std::thread([sock, total] {
    std::vector<unsigned char> chunk(65536);
    size_t got = 0;
    while (got < total) {
      ssize_t n = read(sock, chunk.data(), chunk.size());
      // End of stream or an error ends the thread early, so that a join does not wait for bytes
      // that will not come.
      if (n <= 0) {
        break;
      }
      got += static_cast<size_t>(n);
    }
  });
}

double seconds_of(const std::function<void()> &work)
{
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 50 MB of 100-byte packets through held output on a non-blocking socket,
// as the server sends a bulk update, against the same bytes in plain
// blocking writes of 4096 bytes.
void BM_SendPathAgainstRawWrites(benchmark::State &state)
{
  constexpr int LEN = 100;
  bytes packet(LEN, 'p');
  packet[0] = 0;
  // The length sits in this one byte, with 0 before it, so LEN cannot go above 255 without
  // changing both.
  packet[1] = LEN;
  packet[2] = 14;
  bytes block(4096, 'r');
  double held_total = 0, raw_total = 0;
  for (auto _ : state) {
    int client, server;
    loopback_pair(&client, &server);
    auto pc = std::unique_ptr<connection>(
        static_cast<connection *>(QEL_CALLOC(1, sizeof(connection))));
    connection_init(pc.get(), server);
    set_socket_nonblocking(server);
    // Started before the clock and running beside the sender: 50 MB need someone reading while
    // they are sent.
    std::thread reader = reader_start(client, STREAM_BYTES);
    double held = seconds_of([&] {
      connection_hold_output(pc.get());
      // 50,000,000 / 100 = 500,000 calls.
      for (size_t sent = 0; sent < STREAM_BYTES; sent += LEN) {
        connection_send_data(pc.get(), packet.data(), LEN);
      }
      connection_release_output(pc.get());
    });
    // Outside the timed part: the figure ends when connection_release_output returns, not when the
    // reader has everything.
    reader.join();
    close(client);
    close(server);

    loopback_pair(&client, &server);
    reader = reader_start(client, STREAM_BYTES);
    double raw = seconds_of([&] {
      // Rounds up to whole blocks: 12,208 writes, 50,003,968 bytes, 3,968 more than the reader
      // waits for.
      for (size_t sent = 0; sent < STREAM_BYTES; sent += block.size()) {
        if (write(server, block.data(), block.size()) <= 0) {
          break;
        }
      }
    });
    reader.join();
    close(client);
    close(server);
    // Only the held path becomes the benchmark's reported time; the raw writes show up in the
    // counters alone.
    state.SetIterationTime(held);
    held_total += held;
    raw_total += raw;
  }
  double mb = STREAM_BYTES / 1e6 * static_cast<double>(state.iterations());
  state.counters["held_MB/s"] = mb / held_total;
  state.counters["raw_MB/s"] = mb / raw_total;
  // Time against time, so 1.2 means that the held path took 20 percent longer than the raw writes.
  state.counters["ratio"] = held_total / raw_total;
}
// UseManualTime makes the library take the time from SetIterationTime. Five iterations send 250 MB
// each way, the amount that mb holds.
BENCHMARK(BM_SendPathAgainstRawWrites)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
