#!/usr/bin/env python3
"""Works out storage keys of the provider-option string hash from its written
algorithm, independently of the C++ code, for the test vectors of
tst_parameterkeys.cpp. Run: python3 string_hash_vectors.py TEXT..."""
import struct
import sys

M = (1 << 64) - 1
K0, K1, K2, K3 = 0xc3a5c85c97cb3127, 0xb492b66fbe98f273, 0x9ae16a3b2f90404f, 0xc949d7c7509e6557
KMUL = 0x9ddfea08eb382d69


def rotr(v, r):
    return v if r == 0 else ((v >> r) | (v << (64 - r))) & M


def shift_mix(v):
    return v ^ (v >> 47)


def hash16(u, v):
    a = ((u ^ v) * KMUL) & M
    a ^= a >> 47
    b = ((v ^ a) * KMUL) & M
    b ^= b >> 47
    return (b * KMUL) & M


def string_hash64(s: bytes) -> int:
    n = len(s)
    l64 = lambda i: struct.unpack_from('<Q', s, i)[0]
    l32 = lambda i: struct.unpack_from('<I', s, i)[0]
    if n == 0:
        return K2
    if n <= 3:
        y = (s[0] + 256 * s[n // 2]) & 0xffffffff
        z = (n + 4 * s[n - 1]) & 0xffffffff
        return (shift_mix(((y * K2) ^ (z * K3)) & M) * K2) & M
    if n <= 8:
        return hash16((n + ((l32(0) * 8) & 0xffffffff)) & M, l32(n - 4))
    if n <= 16:
        b = l64(n - 8)
        return hash16(l64(0), rotr((b + n) & M, n)) ^ b
    if n <= 32:
        a = (l64(0) * K1) & M
        b = l64(8)
        c = (l64(n - 8) * K2) & M
        d = (l64(n - 16) * K0) & M
        return hash16((rotr((a - b) & M, 43) + rotr(c, 30) + d) & M,
                      (a + rotr(b ^ K3, 20) - c + n) & M)
    if n <= 64:
        z = l64(24)
        a = (l64(0) + (n + l64(n - 16)) * K0) & M
        b = rotr((a + z) & M, 52)
        c = rotr(a, 37)
        a = (a + l64(8)) & M
        c = (c + rotr(a, 7)) & M
        a = (a + l64(16)) & M
        vf = (a + z) & M
        vs = (b + rotr(a, 31) + c) & M
        a = (l64(16) + l64(n - 32)) & M
        z = (z + l64(n - 8)) & M
        b = rotr((a + z) & M, 52)
        c = rotr(a, 37)
        a = (a + l64(n - 24)) & M
        c = (c + rotr(a, 7)) & M
        a = (a + l64(n - 16)) & M
        wf = (a + z) & M
        ws = (b + rotr(a, 31) + c) & M
        r = shift_mix(((vf + ws) * K2 + (wf + vs) * K0) & M)
        return (shift_mix((r * K0 + vs) & M) * K2) & M

    def weak(i, p, q):
        e1, e2, e3, e4 = l64(i), l64(i + 8), l64(i + 16), l64(i + 24)
        p = (p + e1) & M
        q = rotr((q + p + e4) & M, 21)
        c = p
        p = (p + e2 + e3) & M
        q = (q + rotr(p, 44)) & M
        return ((p + e4) & M, (q + c) & M)

    x = l64(n - 40)
    y = (l64(n - 16) + l64(n - 56)) & M
    z = hash16((l64(n - 48) + n) & M, l64(n - 24))
    v = weak(n - 64, n, z)
    w = weak(n - 32, (y + K1) & M, x)
    x = (x * K1 + l64(0)) & M
    for o in range(0, (n - 1) // 64 * 64, 64):
        x = (rotr((x + y + v[0] + l64(o + 8)) & M, 37) * K1) & M
        y = (rotr((y + v[1] + l64(o + 48)) & M, 42) * K1) & M
        x ^= w[1]
        y = (y + v[0] + l64(o + 40)) & M
        z = (rotr((z + w[0]) & M, 33) * K1) & M
        v = weak(o, (v[1] * K1) & M, (x + w[0]) & M)
        w = weak(o + 32, (z + w[1]) & M, (y + l64(o + 16)) & M)
        z, x = x, z
    return hash16((hash16(v[0], w[0]) + shift_mix(y) * K1 + z) & M, (hash16(v[1], w[1]) + x) & M)


if __name__ == '__main__':
    assert string_hash64(b'abc') == 0x3a912f483a4ece31
    assert string_hash64(b'hello') == 0x034432ce1c0308a8
    for text in sys.argv[1:]:
        data = text.encode('utf-8')
        print(f'{text!r} ({len(data)} bytes): {string_hash64(data) & 0xffffffff}u')
