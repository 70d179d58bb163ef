// The wire format between two connection records on a loopback TCP pair.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "packets.h"
#include "wire_fixture.h"

namespace {

using bytes = std::vector<unsigned char>;

// Builds a packet by hand, independently of the packet writer. The length covers the three header
// bytes and goes high byte first: type 31 with a four-byte body starts 0, 7, 31.
bytes frame(int type, const bytes &body)
{
  int len = static_cast<int>(body.size()) + 3;
  bytes packet = {static_cast<unsigned char>(len >> 8),
                  static_cast<unsigned char>(len), static_cast<unsigned char>(type)};
  packet.insert(packet.end(), body.begin(), body.end());
  return packet;
}

// With with_nul false the result is a string without its terminator, which lets a test place an
// unterminated string at the end of a packet.
bytes text_bytes(const std::string &text, bool with_nul = true)
{
  bytes b(text.begin(), text.end());
  if (with_nul) {
    b.push_back(0);
  }
  return b;
}

bytes concat(std::initializer_list<bytes> parts)
{
  bytes all;
  for (const bytes &part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

// Copies the header as well as the body, so a comparison with the result also checks the length
// and type bytes.
bytes writer_bytes(const packet_writer &pw)
{
  return bytes(pw.data, pw.data + pw.len);
}

class Packets : public WireTest {
protected:
  // Sends the bytes and decodes the first packet through `fields`.
  void decode(const bytes &packet, const std::function<void(packet_iter &)> &fields)
  {
    client_write(packet);
    server_read_until(static_cast<int>(packet.size()));
    EXPECT_TRUE(server_decode(packet[2], fields));
  }

  // Cuts one packet off the server's buffer and reports only its type; the record belongs to the
  // caller, hence the free. A result of -1 means that no record came back, which happens both for
  // an incomplete packet and for an unknown type that was consumed.
  int next_type()
  {
    int type = -1;
    void *record = connection_next_packet(server, &type);
    free(record);
    return record ? type : -1;
  }
};

TEST_F(Packets, PacketsAreCutOutOfTheStreamWhateverTheReads)
{
  client_write(concat({frame(31, {0, 0, 0, 1}), frame(50, {})}));
  // Both packets arrive before any is cut: 7 bytes for type 31 and 3 for the empty type 50.
  server_read_until(10);
  EXPECT_EQ(next_type(), 31);
  EXPECT_EQ(next_type(), 50);
  EXPECT_EQ(next_type(), -1);
  EXPECT_EQ(server->buffer.ndata, 0);

  bytes split = frame(14, text_bytes("a split packet"));
  // The whole packet is 18 bytes. The first cut falls inside the header, after the length but
  // before the type; the second falls two bytes into the text.
  const size_t cuts[] = {2, 5, split.size()};
  size_t sent = 0;
  for (size_t cut : cuts) {
    client_write(bytes(split.begin() + sent, split.begin() + cut));
    // Bytes of earlier pieces are still buffered, so the target is the running total: 2, then 5,
    // then 18.
    server_read_until(static_cast<int>(cut));
    sent = cut;
    if (cut < split.size()) {
      EXPECT_EQ(next_type(), -1) << cut;
      // A failed attempt must leave the partial packet in place, since the next piece is appended
      // to it.
      EXPECT_EQ(server->buffer.ndata, static_cast<int>(cut));
    }
  }
  char text[32];
  EXPECT_TRUE(server_decode(14, [&](packet_iter &piter) {
    packet_iter_string(&piter, text, sizeof(text));
  }));
  EXPECT_STREQ(text, "a split packet");
  EXPECT_EQ(server->buffer.ndata, 0);
  EXPECT_TRUE(logs_take().empty());
}

// The first length is read high byte first and compared with a threshold: 1024 is still taken as
// network order, 1025 switches the connection to low byte first.
TEST_F(Packets, ByteOrderIsDecidedOnTheFirstHeaderAtTheThreshold)
{
  struct order_case {
    unsigned char high, low;
    int old_order;
  };
  const order_case cases[] = {
    {0x04, 0x00, 0},  // 1024
    {0x04, 0x01, 1},  // 1025: an old peer's 260
    {0x00, 0x01, 0},  // an old peer's 256 passes for 1
  };
  for (const order_case &c : cases) {
    // The decision is made once per connection, so each case needs a fresh pair.
    pair_close();
    pair_open();
    // The header alone decides, before the packet is complete.
    client_write({c.high, c.low, 5});
    server_read_until(3);
    int type;
    free(connection_next_packet(server, &type));
    EXPECT_EQ(server->first_packet_pending, 0);
    EXPECT_EQ(server->old_byte_order, c.old_order) << int(c.high) << " " << int(c.low);
    std::vector<std::string> logs = logs_take();
    // The emptiness check guards the index, as a network-order peer need not log anything.
    bool detected = !logs.empty()
                    && logs[0] == "1: connection from 127.0.0.1 detected as old byte order";
    EXPECT_EQ(detected, c.old_order == 1);
  }
}

// Once the first header has marked the peer as old, integers inside the body are swapped too,
// including those within worklists and counted lists.
TEST_F(Packets, OldPeerIntegersReadLowByteFirst)
{
  bytes body = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xfe, 0xff, 1, 'w', 0};
  for (int i = 0; i < 16; i++) {
    // Each id is two bytes, low byte first. Id 0 is 0x1c, 0x01, which gives 284; any other id i
    // has a zero low byte and reads as i << 8, so the last is 3840.
    body.push_back(static_cast<unsigned char>(i == 0 ? 0x1c : 0));  // 284
    body.push_back(static_cast<unsigned char>(i == 0 ? 0x01 : i));
  }
  body.insert(body.end(), {2, 0x2c, 0x01, 0x07, 0x00});  // uint16 list 300, 7
  // The fields take 48 bytes; the padding brings the packet to 260 with its header. Those length
  // bytes, 0x04 and 0x01, read as 1025 in network order and so trigger the detection.
  body.resize(257, 0);
  bytes packet = concat({{0x04, 0x01, 5}, body});  // 260, low byte first
  int u16 = 0, u32 = 0, s16 = 0;
  worklist wl;
  int *list = nullptr;
  decode(packet, [&](packet_iter &piter) {
    u16 = packet_iter_uint16(&piter);
    u32 = packet_iter_uint32(&piter);
    s16 = packet_iter_sint16(&piter);
    packet_iter_worklist(&piter, &wl);
    packet_iter_uint16_list(&piter, &list, -1);
    // Steps over the 209 bytes of padding, because bytes left unread count as a long packet.
    piter.cur = piter.base + piter.len;
  });
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x12345678);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(wl.is_valid, 1);
  EXPECT_STREQ(wl.name, "w");
  EXPECT_EQ(wl.ids[0], 284);
  EXPECT_EQ(wl.ids[15], 15 << 8);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], 300);
  EXPECT_EQ(list[1], 7);
  EXPECT_EQ(list[2], -1);
  // The iterator allocates the list and the caller has to free it.
  free(list);
  EXPECT_EQ(server->buffer.ndata, 0);
}

TEST_F(Packets, IrregularPacketsAreReadWholeAndLoggedOnce)
{
  const std::string from = " from 127.0.0.1";
  char text[32] = "x";
  int number = -1, later = -1;

  // Only 31 characters and the terminator fit, yet the read moves past all 41 bytes of the string.
  // That is why the following uint8 is 7 and not another 'a'.
  decode(frame(5, concat({text_bytes(std::string(40, 'a')), {7}})), [&](packet_iter &piter) {
    packet_iter_string(&piter, text, 32);
    number = packet_iter_uint8(&piter);
  });
  EXPECT_EQ(std::string(text), std::string(31, 'a'));
  EXPECT_EQ(number, 7);
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received bad string in packet (type 5, len 45)" + from});

  // The string runs into the end of the packet with no terminator. The characters present are
  // still delivered, and the packet is logged both as a bad string and as short.
  decode(frame(14, concat({{9}, text_bytes("abc", false)})), [&](packet_iter &piter) {
    number = packet_iter_uint8(&piter);
    packet_iter_string(&piter, text, 32);
  });
  EXPECT_EQ(number, 9);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(logs_take(), (std::vector<std::string>{
      "1: received bad string in packet (type 14, len 7)" + from,
      "1: received short packet (type 14, len 7)" + from}));

  // Three bytes cannot fill a uint32. The read gives 0, and every later read gives 0 or an empty
  // string instead of picking up the leftover bytes. The remaining count stays at -1 and only one
  // line is logged for the three failed reads.
  decode(frame(6, {1, 2, 3}), [&](packet_iter &piter) {
    number = packet_iter_uint32(&piter);
    later = packet_iter_uint8(&piter);
    packet_iter_string(&piter, text, 32);
    EXPECT_EQ(packet_iter_remaining(&piter), -1);
  });
  EXPECT_EQ(number, 0);
  EXPECT_EQ(later, 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received short packet (type 6, len 6)" + from});

  // One of three body bytes is read, so the log reports a remainder of 2.
  decode(frame(6, {4, 5, 6}), [&](packet_iter &piter) {
    number = packet_iter_uint8(&piter);
  });
  EXPECT_EQ(number, 4);
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "2: received long packet (type 6, len 6, rem 2)" + from});

  // Ten bits into room for four: cut. Sixteen announced, eight sent: short.
  char bits[5];
  // Bits are stored lowest first, so 0x05 starts 1, 0, 1, 0. Both data bytes are consumed although
  // the text is cut, otherwise a long packet would be logged as well.
  decode(frame(7, {10, 0x05, 0x03}), [&](packet_iter &piter) {
    packet_iter_bit_string(&piter, bits, sizeof(bits));
  });
  EXPECT_STREQ(bits, "1010");
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received bad bit string in packet (type 7, len 6)" + from});
  // With an empty address the log lines lose their " from ..." ending.
  server->addr[0] = '\0';
  char bits16[20];
  // Sixteen bits need two bytes and only one is there; the missing byte reads as eight zeros.
  decode(frame(8, {16, 0xff}), [&](packet_iter &piter) {
    packet_iter_bit_string(&piter, bits16, sizeof(bits16));
  });
  EXPECT_STREQ(bits16, "1111111100000000");
  EXPECT_EQ(logs_take(), (std::vector<std::string>{
      "1: received bad bit string in packet (type 8, len 5)",
      "1: received short packet (type 8, len 5)"}));
}

TEST_F(Packets, BadLengthsAndTypesConsumeThePacket)
{
  // A length of 0 still consumes the header; the record reads as zeros.
  client_write(concat({{0, 0, 9}, frame(6, {0, 0, 0, 42})}));
  server_read_until(10);
  int value = -1;
  EXPECT_TRUE(server_decode(9, [&](packet_iter &piter) {
    value = packet_iter_uint32(&piter);
  }));
  EXPECT_EQ(value, 0);
  // Just the three header bytes were removed, so the seven bytes of the next packet are intact.
  EXPECT_EQ(server->buffer.ndata, 7);
  EXPECT_EQ(next_type(), 6);
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received short packet (type 9, len 0) from 127.0.0.1"});

  client_write(concat({frame(200, {1, 2}), frame(38, {0, 0, 0, 4})}));
  server_read_until(12);
  EXPECT_EQ(next_type(), -1);
  // The unknown packet's five bytes are gone even though -1 was returned. The buffer count is what
  // tells this apart from an incomplete packet.
  EXPECT_EQ(server->buffer.ndata, 7);
  EXPECT_EQ(next_type(), 38);
  EXPECT_EQ(logs_take(), std::vector<std::string>{"1: unknown packet type received"});
}

// The length 5000 exceeds the limit in either byte order, as its swapped value is 34835. The
// buffer fills to MAX_LEN_PACKET without ever holding a whole packet, and the next read then
// returns -1.
TEST_F(Packets, AnnouncedLengthAboveTheLimitEndsInLostConnection)
{
  bytes packet = frame(14, bytes(4997, 'x'));  // 5000
  client_write(packet);
  server_read_until(MAX_LEN_PACKET);
  EXPECT_EQ(server->buffer.ndata, MAX_LEN_PACKET);
  EXPECT_EQ(next_type(), -1);
  EXPECT_EQ(server_read(), -1);
}

TEST_F(Packets, BitStringsAndCityMapsTravelPacked)
{
  struct bits_case {
    const char *text;
    bytes wire;
  };
  // On the wire a bit string is a count byte followed by the bits, lowest first. Ten bits need two
  // bytes: eight ones fill 0xff, and the ninth alone gives 0x01.
  const bits_case bit_cases[] = {
    {"101", {3, 0x05}},
    {"", {0}},
    {"1111111110", {10, 0xff, 0x01}},
    {"0x1", {3, 0x04}},  // only '1' sets a bit
  };
  for (const bits_case &c : bit_cases) {
    packet_writer pw;
    packet_writer_start(&pw, 63);
    packet_writer_bit_string(&pw, c.text);
    EXPECT_EQ(bytes(pw.data + 3, pw.data + pw.len), c.wire) << c.text;
  }

  // Corners unavailable and the centre worked: they never travel.
  auto city_map = [](auto square_state) {
    std::string map(25, '0');
    for (int k = 0; k < 25; k++) {
      map[k] = square_state(k);
    }
    map[0] = map[4] = map[20] = map[24] = '2';
    map[12] = '1';
    return map;
  };
  std::string one_worked = city_map([](int k) { return k == 1 ? '1' : '0'; });
  std::string mixed = city_map([](int k) { return static_cast<char>('0' + k % 3); });
  packet_writer pw;
  packet_writer_start(&pw, 15);
  packet_writer_city_map(&pw, one_worked.c_str());
  // The 20 squares that travel are packed five to a byte as base-3 digits, the first square
  // weighing most. Square 1 is the first after the skipped corner, so its '1' counts 81.
  EXPECT_EQ(bytes(pw.data + 3, pw.data + pw.len), (bytes{81, 0, 0, 0}));
  packet_writer_city_map(&pw, mixed.c_str());
  packet_writer_bit_string(&pw, "1101");
  packet_writer_send(&pw, client);

  char first[26], second[26], bits[8];
  server_read_until(pw.len);
  EXPECT_TRUE(server_decode(15, [&](packet_iter &piter) {
    packet_iter_city_map(&piter, first, sizeof(first));
    packet_iter_city_map(&piter, second, sizeof(second));
    packet_iter_bit_string(&piter, bits, sizeof(bits));
  }));
  EXPECT_EQ(first, one_worked);
  EXPECT_EQ(second, mixed);
  EXPECT_STREQ(bits, "1101");
  EXPECT_TRUE(logs_take().empty());
}

TEST_F(Packets, CountedListsEndWithTheirSentinel)
{
  // Writing stops at the sentinel, so the 5 after -1 is not sent. In the second list 200 is the
  // sentinel and 0 is an ordinary value.
  const int small[] = {4, 9, -1, 5};
  const int wide[] = {300, 0, 7, 200};
  packet_writer pw;
  packet_writer_start(&pw, 61);
  packet_writer_uint8_list(&pw, small, -1);
  packet_writer_uint16_list(&pw, wide, 200);
  // A null list is written as a count of 0.
  packet_writer_uint8_list(&pw, nullptr, -1);
  EXPECT_EQ(bytes(pw.data + 3, pw.data + pw.len),
            (bytes{2, 4, 9, 3, 0x01, 0x2c, 0, 0, 0, 7, 0}));
  packet_writer_send(&pw, client);

  int *first = nullptr, *second = nullptr, *empty = nullptr;
  server_read_until(pw.len);
  EXPECT_TRUE(server_decode(61, [&](packet_iter &piter) {
    packet_iter_uint8_list(&piter, &first, -1);
    packet_iter_uint16_list(&piter, &second, 200);
    // The sentinel is not transmitted; the reader appends the one it is given, so an empty list
    // still yields an array holding 77.
    packet_iter_uint8_list(&piter, &empty, 77);
  }));
  ASSERT_TRUE(first && second && empty);
  EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{4, 9, -1}));
  EXPECT_EQ(std::vector<int>(second, second + 4), (std::vector<int>{300, 0, 7, 200}));
  EXPECT_EQ(empty[0], 77);
  free(first);
  free(second);
  free(empty);

  // A count beyond the packet: nothing consumed, no array, packet short.
  int *none = reinterpret_cast<int *>(1);
  int after = -1;
  // Five uint16 values need ten bytes and only two are left. The pointer starts out non-null to
  // show that the failed read resets it, and the next uint8 is 0 because the packet is already
  // short.
  decode(frame(61, {5, 1, 2}), [&](packet_iter &piter) {
    packet_iter_uint16_list(&piter, &none, 0);
    after = packet_iter_uint8(&piter);
  });
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(logs_take(), std::vector<std::string>{
      "1: received short packet (type 61, len 6) from 127.0.0.1"});
}

TEST_F(Packets, WriterCutsOverlongTextsToFitThePacket)
{
  // A first packet this long would mark the peer as old byte order.
  client_write(frame(5, {}));
  server_read_until(3);
  EXPECT_TRUE(server_decode(5, [](packet_iter &) {}));

  std::string help(5000, 'h');
  packet_writer pw;
  packet_writer_start(&pw, 60);
  packet_writer_uint8(&pw, 3);
  // The string gets what is left after three header bytes and the id: 4091 characters plus the
  // terminator, which must be the last byte of the packet.
  packet_writer_string(&pw, help.c_str());
  EXPECT_EQ(pw.len, MAX_LEN_PACKET);
  EXPECT_EQ(pw.data[MAX_LEN_PACKET - 1], 0);
  packet_writer_send(&pw, client);
  // The length 4096 is 0x1000, written high byte first.
  EXPECT_EQ(pw.data[0], 0x10);
  EXPECT_EQ(pw.data[1], 0x00);

  std::vector<char> text(MAX_LEN_PACKET);
  int id = -1;
  server_read_until(MAX_LEN_PACKET);
  EXPECT_TRUE(server_decode(60, [&](packet_iter &piter) {
    id = packet_iter_uint8(&piter);
    packet_iter_string(&piter, text.data(), MAX_LEN_PACKET);
  }));
  EXPECT_EQ(id, 3);
  EXPECT_EQ(strlen(text.data()), static_cast<size_t>(MAX_LEN_PACKET - 5));
  EXPECT_TRUE(logs_take().empty());
}

// The writer keeps only the low bits, so 0x1ff goes out as 0xff and 0x12345 as 0x2345. Signedness
// is chosen by the reader: the same 0xff reads as 255 through uint8 and as -1 through sint8.
TEST_F(Packets, ScalarsTravelAsTheirLowBits)
{
  packet_writer pw;
  packet_writer_start(&pw, 3);
  packet_writer_uint8(&pw, -1);
  packet_writer_uint8(&pw, 0x1ff);
  packet_writer_uint16(&pw, -2);
  packet_writer_uint16(&pw, 0x12345);
  packet_writer_uint32(&pw, -1);
  packet_writer_uint32(&pw, 0x7fffffff);
  packet_writer_send(&pw, client);
  EXPECT_EQ(writer_bytes(pw),
            (bytes{0, 17, 3, 0xff, 0xff, 0xff, 0xfe, 0x23, 0x45, 0xff, 0xff, 0xff, 0xff,
                   0x7f, 0xff, 0xff, 0xff}));
  int u8 = 0, s8 = 0, s16 = 0, u16 = 0, neg = 0, big = 0;
  server_read_until(pw.len);
  EXPECT_TRUE(server_decode(3, [&](packet_iter &piter) {
    u8 = packet_iter_uint8(&piter);
    s8 = packet_iter_sint8(&piter);
    s16 = packet_iter_sint16(&piter);
    u16 = packet_iter_uint16(&piter);
    neg = packet_iter_uint32(&piter);
    big = packet_iter_uint32(&piter);
  }));
  EXPECT_EQ(u8, 255);
  EXPECT_EQ(s8, -1);
  EXPECT_EQ(s16, -2);
  EXPECT_EQ(u16, 0x2345);
  EXPECT_EQ(neg, -1);
  EXPECT_EQ(big, 0x7fffffff);
}

TEST_F(Packets, OldPeerJoinReplyLengthIsSwapped)
{
  packet_writer pw;
  packet_writer_start(&pw, 1);
  packet_writer_uint32(&pw, 1);
  packet_writer_string(&pw, std::string(292, 'm').c_str());
  // Set before the send, whose header shows the swap: 300 is 0x012c and goes out as 0x2c, 0x01.
  pw.swap_length = 1;
  ASSERT_EQ(pw.len, 300);
  packet_writer_send(&pw, client);
  EXPECT_EQ(pw.data[0], 0x2c);
  EXPECT_EQ(pw.data[1], 0x01);
}

TEST_F(Packets, HeaderHelpersReadAndWriteNetworkOrder)
{
  unsigned char area[16];
  // Each put helper returns the position after what it wrote, so calls can be nested: two bytes
  // for the number and three for "hi" with its terminator.
  unsigned char *end = put_cstring(put_u16(area, 0xabcd), "hi");
  EXPECT_EQ(end - area, 5);
  int high = 0, value = 0;
  const unsigned char *pos = get_u8(area, &high);
  EXPECT_EQ(high, 0xab);
  EXPECT_EQ(get_u16(area, &value), area + 2);
  EXPECT_EQ(value, 0xabcd);
  // A null destination skips the value but still advances by two, here from offset 1 to 3.
  EXPECT_EQ(get_u16(pos, nullptr), area + 3);
  EXPECT_STREQ(reinterpret_cast<char *>(area + 2), "hi");
}

}  // namespace
