/*
 * Computes a 64-bit hash of a byte string, with a separate routine for each of four length ranges.
 * Up to 64 bytes, the routines read words from both ends of the input, which overlap where needed
 * so that no byte is left out. Longer input first seeds its state from the last 64 bytes and then
 * runs over 64-byte blocks from the start. Arithmetic is unsigned and wraps modulo 2^64, and the
 * result does not depend on the machine's byte order.
 */
#include "StringHash.h"

#include <utility>

namespace {

// All five constants are odd, so multiplying by one of them modulo 2^64 maps different values to
// different results. Changing any of them changes the hashes.
constexpr quint64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr quint64 k1 = 0xb492b66fbe98f273ULL;
constexpr quint64 k2 = 0x9ae16a3b2f90404fULL;
constexpr quint64 k3 = 0xc949d7c7509e6557ULL;
constexpr quint64 kMul = 0x9ddfea08eb382d69ULL;

// Little-endian loads, whatever the byte order of the machine.
quint64 load64(const char *p)
{
    // Bytes are read as unsigned, since a negative char would spread its sign bits over the upper
    // part of the word.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    quint64 value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | b[i];
    return value;
}

quint32 load32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint64 rotr(quint64 v, unsigned r)
{
    // For r = 0 the left shift would be by 64, which is undefined in C++, so that case returns
    // early. r must stay below 64.
    return r == 0 ? v : (v >> r) | (v << (64 - r));
}

quint64 shiftMix(quint64 v)
{
    // A product carries bits upwards only; this folds the top 17 bits back into the lowest 17.
    return v ^ (v >> 47);
}

quint64 hash16(quint64 u, quint64 v)
{
    quint64 a = (u ^ v) * kMul;
    a ^= a >> 47;
    quint64 b = (v ^ a) * kMul;
    b ^= b >> 47;
    return b * kMul;
}

quint64 hash0To16(const char *s, size_t n)
{
    // For 9 to 16 bytes the two loads overlap: with n = 9 they cover bytes 0-7 and 1-8.
    if (n > 8) {
        const quint64 a = load64(s);
        const quint64 b = load64(s + n - 8);
        return hash16(a, rotr(b + n, unsigned(n))) ^ b;
    }
    if (n >= 4) {
        // The shift is done in 32 bits: the top three bits of the first word are lost.
        const quint32 a = load32(s) << 3;
        return hash16(n + a, load32(s + n - 4));
    }
    // One to three bytes: with n = 3 the indices are 0, 1 and 2; with n = 2 they are 0, 1 and 1;
    // with n = 1 the same byte is read three times. Mixing in n keeps these lengths apart.
    if (n > 0) {
        const quint8 a = quint8(s[0]);
        const quint8 b = quint8(s[n >> 1]);
        const quint8 c = quint8(s[n - 1]);
        const quint32 y = quint32(a) + (quint32(b) << 8);
        const quint32 z = quint32(n) + (quint32(c) << 2);
        return shiftMix(y * k2 ^ z * k3) * k2;
    }
    // Empty input gives a constant and s is not read.
    return k2;
}

quint64 hash17To32(const char *s, size_t n)
{
    // Needs n of at least 16, or the load at n - 16 starts before the input. With n = 17 the four
    // loads cover bytes 0-15 and 1-16.
    const quint64 a = load64(s) * k1;
    const quint64 b = load64(s + 8);
    const quint64 c = load64(s + n - 8) * k2;
    const quint64 d = load64(s + n - 16) * k0;
    return hash16(rotr(a - b, 43) + rotr(c, 30) + d, a + rotr(b ^ k3, 20) - c + n);
}

quint64 hash33To64(const char *s, size_t n)
{
    // The first half mixes the first 32 bytes into vf and vs, the second the last 32 into wf and
    // ws; for n up to 64 that covers the input.
    quint64 z = load64(s + 24);
    quint64 a = load64(s) + (n + load64(s + n - 16)) * k0;
    quint64 b = rotr(a + z, 52);
    quint64 c = rotr(a, 37);
    a += load64(s + 8);
    c += rotr(a, 7);
    a += load64(s + 16);
    const quint64 vf = a + z;
    const quint64 vs = b + rotr(a, 31) + c;
    a = load64(s + 16) + load64(s + n - 32);
    z += load64(s + n - 8);
    b = rotr(a + z, 52);
    c = rotr(a, 37);
    a += load64(s + n - 24);
    c += rotr(a, 7);
    a += load64(s + n - 16);
    const quint64 wf = a + z;
    const quint64 ws = b + rotr(a, 31) + c;
    const quint64 r = shiftMix((vf + ws) * k2 + (wf + vs) * k0);
    return shiftMix(r * k0 + vs) * k2;
}

// Mixes the 32 bytes at p into the pair (a, b).
std::pair<quint64, quint64> weakHash32(const char *p, quint64 a, quint64 b)
{
    const quint64 w = load64(p);
    const quint64 x = load64(p + 8);
    const quint64 y = load64(p + 16);
    const quint64 z = load64(p + 24);
    a += w;
    b = rotr(b + a + z, 21);
    const quint64 c = a;
    a += x + y;
    b += rotr(a, 44);
    return {a + z, b + c};
}

quint64 hashOver64(const char *s, size_t n)
{
    // The seeds take in the whole last 64 bytes, so this needs n of at least 64 and has to happen
    // before the loop moves s.
    quint64 x = load64(s + n - 40);
    quint64 y = load64(s + n - 16) + load64(s + n - 56);
    quint64 z = hash16(load64(s + n - 48) + n, load64(s + n - 24));
    auto v = weakHash32(s + n - 64, n, z);
    auto w = weakHash32(s + n - 32, y + k1, x);
    x = x * k1 + load64(s);

    // The loop stops with 1 to 64 bytes left, which the seeds have already covered: n = 65 and n =
    // 128 both give one round, n = 129 gives two.
    const char *const end = s + ((n - 1) & ~size_t(63));
    for (; s != end; s += 64) {
        // The steps build on values changed just above them, and v is renewed from w.first before
        // w is replaced, so reordering them changes the hash.
        x = rotr(x + y + v.first + load64(s + 8), 37) * k1;
        y = rotr(y + v.second + load64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + load64(s + 40);
        z = rotr(z + w.first, 33) * k1;
        v = weakHash32(s, v.second * k1, x + w.first);
        w = weakHash32(s + 32, z + w.second, y + load64(s + 16));
        std::swap(z, x);
    }
    return hash16(hash16(v.first, w.first) + shiftMix(y) * k1 + z,
                  hash16(v.second, w.second) + x);
}

} // namespace

quint64 stringHash64(const char *data, size_t length)
{
    // The limits are inclusive and must fit the helpers, which load at fixed distances from the
    // end. The length is given in bytes, so zero bytes in the data are hashed like others.
    if (length <= 16)
        return hash0To16(data, length);
    if (length <= 32)
        return hash17To32(data, length);
    if (length <= 64)
        return hash33To64(data, length);
    return hashOver64(data, length);
}
