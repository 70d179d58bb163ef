/*
 * Converts between the raw bytes of a connection and the field values of packets. Incoming,
 * connection_next_packet waits until a packet is whole, settles the peer's byte order and calls
 * the decoder for its type; decoders read fields through a packet_iter and finish with
 * packet_read_end, which logs problems and drops the packet. Outgoing, packet_writer_start leaves
 * room for the header, the field writers append behind it, and packet_writer_send fills in the
 * length last. Each field's reader and writer mirror one another, so a change to one layout must
 * be made in both.
 */
#include "packets.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "log.h"
#include "mem.h"

namespace {

// The decoder of a packet type, or null for a type outside the catalogue.
packet_decoder_fn packet_decoder_for(int type)
{
  // The type travels as one byte, so values from PKT_LAST to 255 can arrive and must not index the
  // table.
  if (type < 0 || type >= PKT_LAST) {
    return nullptr;
  }
  return packet_decoders[type];
}

int swap_u16(int value)
{
  return ((value & 0xff) << 8) | ((value >> 8) & 0xff);
}

// The five-to-a-byte order of the 20 city-map squares that travel; the
// corners and the centre never do.
constexpr int CITY_MAP_SENT[20] = {1,  2,  3,  5,  6,  7,  8,  9,  10, 11,
                                   13, 14, 15, 16, 17, 18, 19, 21, 22, 23};
// The map is a text of 5 by 5 squares, row by row: 0, 4, 20 and 24 are the corners, 12 the centre.
constexpr int CITY_MAP_LEN = 25;

// The next size bytes of the packet, or null (and the packet short) when
// they are not there.
const unsigned char *packet_iter_take(packet_iter *piter, int size)
{
  // A short packet reports -1 remaining, so after one failed read all later ones fail too, and
  // decoders need not test each field.
  if (packet_iter_remaining(piter) < size) {
    piter->short_packet = 1;
    return nullptr;
  }
  const unsigned char *bytes = piter->cur;
  piter->cur += size;
  return bytes;
}

// An integer of `size` bytes, most significant first unless the peer
// writes the old order; 0 when it does not fit.
uint32_t packet_iter_unsigned(packet_iter *piter, int size)
{
  const unsigned char *b = packet_iter_take(piter, size);
  if (!b) {
    return 0;
  }
  uint32_t value = 0;
  for (int i = 0; i < size; i++) {
    // Bytes 12 34 (hex) give 0x1234, or 0x3412 when swap_bytes is set.
    value = (value << 8) | b[piter->swap_bytes ? size - 1 - i : i];
  }
  return value;
}

void packet_iter_list(packet_iter *piter, int **values, int sentinel, int width)
{
  int remaining = packet_iter_remaining(piter);
  // The count is only peeked at, so the whole list can be checked before the cursor moves: 3
  // values of width 2 need 1 + 6 bytes.
  int count = remaining > 0 ? piter->cur[0] : -1;
  if (count < 0 || remaining < 1 + count * width) {
    piter->short_packet = 1;
    if (values) {
      *values = nullptr;
    }
    return;
  }
  piter->cur++;
  if (!values) {
    piter->cur += count * width;
    return;
  }
  // The extra element holds the sentinel, so an empty list still yields an array and null is left
  // to mean failure.
  int *array = static_cast<int *>(QEL_MALLOC((count + 1) * sizeof(int)));
  for (int i = 0; i < count; i++) {
    array[i] = width == 1 ? packet_iter_uint8(piter) : packet_iter_uint16(piter);
  }
  array[count] = sentinel;
  *values = array;
}

unsigned char *packet_writer_reserve(packet_writer *pw, int size)
{
  // The layouts bound every field but the texts, which are cut to fit.
  assert(pw->len + size <= MAX_LEN_PACKET);
  // The length grows at once, so the caller must fill all the bytes it reserved.
  unsigned char *pos = pw->data + pw->len;
  pw->len += size;
  return pos;
}

void packet_writer_list(packet_writer *pw, const int *values, int sentinel,
                        int width)
{
  // A longer list is cut: of 300 values before the sentinel, the first 255 travel.
  int count = 0;
  // The count travels in one byte.
  while (values && count < 255 && values[count] != sentinel) {
    count++;
  }
  packet_writer_uint8(pw, count);
  for (int i = 0; i < count; i++) {
    if (width == 1) {
      packet_writer_uint8(pw, values[i]);
    } else {
      packet_writer_uint16(pw, values[i]);
    }
  }
}

}  // namespace

void *connection_next_packet(connection *pc, int *ptype)
{
  packet_buffer *buffer = &pc->buffer;
  if (buffer->ndata < PACKET_HEADER_SIZE) {
    return nullptr;
  }
  int len, type;
  get_u8(get_u16(buffer->data, &len), &type);

  // Decided once, from the first header alone. A length of 20 written low byte first reads as
  // 5120, above the threshold; written in network order it reads as 20.
  if (pc->first_packet_pending) {
    pc->old_byte_order = len > OLD_BYTE_ORDER_THRESHOLD;
    if (pc->old_byte_order) {
      log_message(LOG_NORMAL, "connection from %s detected as old byte order",
                  pc->addr);
    }
    pc->first_packet_pending = 0;
  }
  if (pc->old_byte_order) {
    len = swap_u16(len);
  }
  // A length below the header still consumes the header, so the same bytes
  // are never met twice.
  int whole = len < PACKET_HEADER_SIZE ? PACKET_HEADER_SIZE : len;
  if (buffer->ndata < whole) {
    return nullptr;
  }
  if (pc->old_byte_order) {
    // The drop and the cursor read the length from the buffer in network order. It is rewritten
    // only once the packet is whole: done before the return above, the next call would swap it
    // back.
    put_u16(buffer->data, len);
  }

  packet_decoder_fn decoder = packet_decoder_for(type);
  if (!decoder) {
    log_message(LOG_NORMAL, "unknown packet type received");
    // Without the drop, this packet would stay at the front and block those behind it.
    buffer_drop_packet(buffer);
    return nullptr;
  }
  *ptype = type;
  return decoder(pc);
}

void buffer_drop_packet(packet_buffer *buffer)
{
  int len;
  get_u16(buffer->data, &len);
  // Matches the minimum used by connection_next_packet, so a length of 0 still removes three
  // bytes.
  if (len < PACKET_HEADER_SIZE) {
    len = PACKET_HEADER_SIZE;
  }
  // Keeps the count of bytes to move from going negative.
  if (len > buffer->ndata) {
    len = buffer->ndata;
  }
  memmove(buffer->data, buffer->data + len, buffer->ndata - len);
  buffer->ndata -= len;
}

void packet_iter_init(packet_iter *piter, connection *pc)
{
  assert(piter!=NULL && pc!=NULL);
  assert(pc->buffer.ndata >= 3);
  piter->swap_bytes = pc->old_byte_order;
  piter->base = pc->buffer.data;
  // Leaves the cursor on the first body byte, just behind the length and type.
  piter->cur = get_u8(get_u16(piter->base, &piter->len), &piter->type);
  // Decoders run only on a packet that is wholly in the buffer.
  assert(piter->len <= pc->buffer.ndata);
  piter->short_packet = piter->len < PACKET_HEADER_SIZE;
  piter->bad_string = 0;
  piter->bad_bit_string = 0;
}

int packet_iter_remaining(const packet_iter *piter)
{
  if (piter->short_packet) {
    return -1;
  }
  // The length includes the header, so a packet of 10 bytes starts with 7 to read.
  return piter->len - static_cast<int>(piter->cur - piter->base);
}

int packet_iter_uint8(packet_iter *piter)
{
  return static_cast<int>(packet_iter_unsigned(piter, 1));
}

int packet_iter_sint8(packet_iter *piter)
{
  int value = packet_iter_uint8(piter);
  // Two's complement by hand: 200 becomes -56 and 127 stays 127.
  return value > 127 ? value - 256 : value;
}

int packet_iter_uint16(packet_iter *piter)
{
  return static_cast<int>(packet_iter_unsigned(piter, 2));
}

int packet_iter_sint16(packet_iter *piter)
{
  int value = packet_iter_uint16(piter);
  return value > 32767 ? value - 65536 : value;
}

int packet_iter_uint32(packet_iter *piter)
{
  return static_cast<int32_t>(packet_iter_unsigned(piter, 4));
}

void packet_iter_string(packet_iter *piter, char *mystring, int navail)
{
  assert((navail>0) || (mystring==NULL));
  int remaining = packet_iter_remaining(piter);
  if (remaining <= 0) {
    piter->short_packet = 1;
    if (mystring) {
      mystring[0] = '\0';
    }
    return;
  }
  // The search stops at the packet's end, so a missing NUL never leads into the next packet.
  const void *nul = memchr(piter->cur, '\0', remaining);
  int length = remaining;
  if (nul) {
    length = static_cast<int>(static_cast<const unsigned char *>(nul) - piter->cur);
  } else {
    piter->short_packet = 1;
    piter->bad_string = 1;
  }
  if (mystring) {
    // The copy may be cut but the cursor still passes the full text: with navail 8 and 10
    // characters, 7 are kept and the cursor moves 11, leaving the next field in place.
    int kept = length;
    if (length >= navail) {
      kept = navail - 1;
      piter->bad_string = 1;
    }
    memcpy(mystring, piter->cur, kept);
    mystring[kept] = '\0';
  }
  if (!piter->short_packet) {
    piter->cur += length + 1;
  }
}

void packet_iter_bit_string(packet_iter *piter, char *str, int navail)
{
  assert(str!=NULL && navail>0);
  if (packet_iter_remaining(piter) <= 0) {
    piter->short_packet = 1;
    str[0] = '\0';
    return;
  }
  int count = packet_iter_uint8(piter);
  if (count == 0) {
    str[0] = '\0';
    return;
  }
  int index = 0;
  // Bits come lowest first, so a count of 3 and the byte 0x05 give "101". Every byte is read even
  // when str is full, to keep the cursor in step.
  for (int i = 0; i < (count + 7) / 8; i++) {
    int byte = packet_iter_uint8(piter);
    for (int bit = 0; bit < 8 && index < count; bit++, index++) {
      if (index < navail) {
        str[index] = (byte >> bit) & 1 ? '1' : '0';
      }
    }
  }
  // When count equals navail there is no place left for the NUL, so the last bit is given up and
  // the string marked bad.
  if (count < navail) {
    str[count] = '\0';
  } else {
    str[navail - 1] = '\0';
    piter->bad_bit_string = 1;
  }
  if (piter->short_packet) {
    piter->bad_bit_string = 1;
  }
}

void packet_iter_city_map(packet_iter *piter, char *str, int navail)
{
  assert((navail>0) || (str==NULL));
  if (str) {
    assert(navail>=26);
  }
  // All four bytes are checked at once, so a short map has '0' in every travelling square rather
  // than a mix.
  if (packet_iter_remaining(piter) < 4) {
    piter->short_packet = 1;
  }
  if (!str) {
    if (!piter->short_packet) {
      piter->cur += 4;
    }
    return;
  }
  str[0] = str[4] = str[20] = str[24] = '2';
  str[12] = '1';
  str[CITY_MAP_LEN] = '\0';
  for (int group = 0; group < 4; group++) {
    const int *squares = &CITY_MAP_SENT[group * 5];
    if (piter->short_packet) {
      for (int k = 0; k < 5; k++) {
        str[squares[k]] = '0';
      }
      continue;
    }
    int byte = packet_iter_uint8(piter);
    // Each byte holds five base-3 digits, the first square weighing 81: 190 unpacks to 2, 1, 0, 0,
    // 1.
    str[squares[0]] = static_cast<char>('0' + byte / 81);
    str[squares[1]] = static_cast<char>('0' + (byte % 81) / 27);
    str[squares[2]] = static_cast<char>('0' + (byte % 27) / 9);
    str[squares[3]] = static_cast<char>('0' + (byte % 9) / 3);
    str[squares[4]] = static_cast<char>('0' + byte % 3);
  }
}

void packet_iter_worklist(packet_iter *piter, worklist *pwl)
{
  pwl->is_valid = packet_iter_uint8(piter);
  packet_iter_string(piter, pwl->name, MAX_LEN_WORKLIST_NAME);
  // All slots travel, used or not, so both peers must agree on MAX_LEN_WORKLIST.
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    pwl->ids[i] = packet_iter_uint16(piter);
  }
}

void packet_iter_uint8_list(packet_iter *piter, int **values, int sentinel)
{
  packet_iter_list(piter, values, sentinel, 1);
}

void packet_iter_uint16_list(packet_iter *piter, int **values, int sentinel)
{
  packet_iter_list(piter, values, sentinel, 2);
}

char *packet_iter_trailing_text(packet_iter *piter)
{
  int remaining = packet_iter_remaining(piter);
  if (remaining < 1) {
    return nullptr;
  }
  // The remaining bytes include the text's NUL, so a terminated text fits exactly. If the NUL is
  // missing, the last character gives way to one and the packet is marked.
  char *text = static_cast<char *>(QEL_MALLOC(remaining));
  packet_iter_string(piter, text, remaining);
  return text;
}

void packet_iter_finish(packet_iter *piter, connection *pc)
{
  assert(piter!=NULL && pc!=NULL);
  // An empty address leaves out the word too, so the log line does not end in a bare "from".
  const char *from = pc->addr[0] != '\0' ? " from " : "";
  if (piter->bad_string) {
    log_message(LOG_NORMAL, "received bad string in packet (type %d, len %d)%s%s",
                piter->type, piter->len, from, pc->addr);
  }
  if (piter->bad_bit_string) {
    log_message(LOG_NORMAL,
                "received bad bit string in packet (type %d, len %d)%s%s",
                piter->type, piter->len, from, pc->addr);
  }
  int remaining = packet_iter_remaining(piter);
  if (piter->short_packet || remaining < 0) {
    log_message(LOG_NORMAL, "received short packet (type %d, len %d)%s%s",
                piter->type, piter->len, from, pc->addr);
  } else if (remaining > 0) {
    // A newer peer may append fields that this reader does not know.
    log_message(LOG_VERBOSE, "received long packet (type %d, len %d, rem %d)%s%s",
                piter->type, piter->len, remaining, from, pc->addr);
  }
}

void packet_read_end(packet_iter *piter, connection *pc)
{
  // The drop comes last because it moves the following bytes into place; after it the cursor must
  // not be read through.
  packet_iter_finish(piter, pc);
  buffer_drop_packet(&pc->buffer);
}

void packet_writer_start(packet_writer *pw, int type)
{
  pw->len = PACKET_HEADER_SIZE;
  pw->data[2] = static_cast<unsigned char>(type);
  // Cleared here, so an encoder that wants the swapped length must set it after the start.
  pw->swap_length = 0;
}

void packet_writer_uint8(packet_writer *pw, int value)
{
  packet_writer_reserve(pw, 1)[0] = static_cast<unsigned char>(value);
}

void packet_writer_uint16(packet_writer *pw, int value)
{
  put_u16(packet_writer_reserve(pw, 2), value);
}

void packet_writer_uint32(packet_writer *pw, int value)
{
  // Shifting the unsigned form keeps negative values well defined: -2 travels as ff ff ff fe.
  uint32_t bits = static_cast<uint32_t>(value);
  unsigned char *pos = packet_writer_reserve(pw, 4);
  pos[0] = static_cast<unsigned char>(bits >> 24);
  pos[1] = static_cast<unsigned char>(bits >> 16);
  pos[2] = static_cast<unsigned char>(bits >> 8);
  pos[3] = static_cast<unsigned char>(bits);
}

void packet_writer_string(packet_writer *pw, const char *text)
{
  packet_writer_text(pw, text, MAX_LEN_PACKET);
}

void packet_writer_text(packet_writer *pw, const char *text, int size)
{
  int room = MAX_LEN_PACKET - pw->len;
  assert(room > 0 && size > 0);
  // One byte is held back for the NUL, so an array of 32 sends at most 31 characters, and fewer
  // when the packet has less room.
  int length = static_cast<int>(strnlen(text, (size < room ? size : room) - 1));
  unsigned char *pos = packet_writer_reserve(pw, length + 1);
  memcpy(pos, text, length);
  pos[length] = '\0';
}

void packet_writer_bit_string(packet_writer *pw, const char *bits)
{
  // The count has a single byte, so callers must keep bit strings to 255 characters.
  int count = static_cast<int>(strlen(bits)) & 0xff;
  packet_writer_uint8(pw, count);
  int nbytes = (count + 7) / 8;
  unsigned char *pos = packet_writer_reserve(pw, nbytes);
  // The loop only sets bits, so the bytes must start at zero; character 10 lands in bit 2 of the
  // second byte.
  memset(pos, 0, nbytes);
  for (int i = 0; i < count; i++) {
    if (bits[i] == '1') {
      pos[i / 8] |= static_cast<unsigned char>(1 << (i % 8));
    }
  }
}

void packet_writer_city_map(packet_writer *pw, const char *map)
{
  for (int group = 0; group < 4; group++) {
    const int *squares = &CITY_MAP_SENT[group * 5];
    int byte = 0;
    for (int k = 0; k < 5; k++) {
      // Builds the base-3 number the reader splits: squares 2, 1, 0, 0, 1 run through 2, 7, 21, 63
      // to 190. Each square must be '0' to '2' for the result to fit its byte.
      byte = byte * 3 + (map[squares[k]] - '0');
    }
    packet_writer_uint8(pw, byte);
  }
}

void packet_writer_worklist(packet_writer *pw, const worklist *pwl)
{
  packet_writer_uint8(pw, pwl->is_valid);
  packet_writer_text(pw, pwl->name, sizeof(pwl->name));
  for (int i = 0; i < MAX_LEN_WORKLIST; i++) {
    packet_writer_uint16(pw, pwl->ids[i]);
  }
}

void packet_writer_uint8_list(packet_writer *pw, const int *values, int sentinel)
{
  packet_writer_list(pw, values, sentinel, 1);
}

void packet_writer_uint16_list(packet_writer *pw, const int *values, int sentinel)
{
  packet_writer_list(pw, values, sentinel, 2);
}

void packet_writer_trailing_text(packet_writer *pw, const char *text)
{
  int room = MAX_LEN_PACKET - pw->len;
  // A null text writes not even a NUL, and the reader returns null for it; an empty text writes
  // one NUL and is read back as empty.
  if (!text || room < 1) {
    return;
  }
  int length = static_cast<int>(strnlen(text, room));
  if (length == room) {
    // With room 10 and a two-byte character at indexes 8 and 9, length starts at 9 and steps back
    // to 8, so eight bytes and the NUL are written.
    length = room - 1;
    // A UTF-8 character is cut whole: back over its continuation bytes
    // (at most three) to its first byte, which goes too.
    for (int back = 0; back < 3 && length > 0 && (text[length] & 0xc0) == 0x80; back++) {
      length--;
    }
  }
  unsigned char *pos = packet_writer_reserve(pw, length + 1);
  memcpy(pos, text, length);
  pos[length] = '\0';
}

int packet_writer_send(packet_writer *pw, connection *pc)
{
  // The length is known only now and includes the header. The swap touches this field alone: 20
  // goes out as 14 00 (hex) instead of 00 14.
  put_u16(pw->data, pw->swap_length ? swap_u16(pw->len) : pw->len);
  return connection_send_data(pc, pw->data, pw->len);
}

const unsigned char *get_u8(const unsigned char *pos, int *value)
{
  if (value) {
    *value = pos[0];
  }
  return pos + 1;
}

const unsigned char *get_u16(const unsigned char *pos, int *value)
{
  if (value) {
    *value = (pos[0] << 8) | pos[1];
  }
  return pos + 2;
}

unsigned char *put_u16(unsigned char *pos, int value)
{
  pos[0] = static_cast<unsigned char>(value >> 8);
  pos[1] = static_cast<unsigned char>(value);
  return pos + 2;
}

unsigned char *put_cstring(unsigned char *pos, const char *text)
{
  // No limit is passed in, so the caller must have strlen(text) + 1 bytes free at pos.
  size_t length = strlen(text) + 1;
  memcpy(pos, text, length);
  return pos + length;
}
