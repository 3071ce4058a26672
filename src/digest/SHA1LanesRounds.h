#pragma once
// The SHA-1 rounds over vector lanes, one message in each 32-bit lane, written once for the
// AVX2 and the AVX-512 kernels (SHA1LanesAvx2.cpp, SHA1LanesAvx512.cpp).

// The rounds, written once over vector operations each kernel defines: V_ADD, V_ROL, V_XOR4
// and the round functions V_CH, V_PARITY, V_MAJ; k0..k3 are the four constants in every
// lane, and X(t) is round t's schedule word.
// Only the rotate of a waits for the round before; the rest is summed while it runs.
#define SHA1V_ROUND(a, b, c, d, e, f, k, x)                              \
  e = V_ADD(V_ADD(V_ADD(e, V_ADD(x, k)), f(b, c, d)), V_ROL(a, 5));     \
  b = V_ROL(b, 30);
// Five rounds rotate the roles of the working variables back to where they started.
#define SHA1V_FIVE(f, k, X, t)                       \
  SHA1V_ROUND(a, b, c, d, e, f, k, X(t))             \
  SHA1V_ROUND(e, a, b, c, d, f, k, X((t) + 1))       \
  SHA1V_ROUND(d, e, a, b, c, f, k, X((t) + 2))       \
  SHA1V_ROUND(c, d, e, a, b, f, k, X((t) + 3))       \
  SHA1V_ROUND(b, c, d, e, a, f, k, X((t) + 4))
#define SHA1V_TWENTY(f, k, X, t) \
  SHA1V_FIVE(f, k, X, t) SHA1V_FIVE(f, k, X, (t) + 5) SHA1V_FIVE(f, k, X, (t) + 10) SHA1V_FIVE(f, k, X, (t) + 15)
#define SHA1V_ROUNDS(X)                \
  SHA1V_TWENTY(V_CH, k0, X, 0)         \
  SHA1V_TWENTY(V_PARITY, k1, X, 20)    \
  SHA1V_TWENTY(V_MAJ, k2, X, 40)       \
  SHA1V_TWENTY(V_PARITY, k3, X, 60)

// The schedule two ways, each where it measured faster: extended in a ring of 16 as the
// rounds go, or worked out in full before them.
#define SHA1V_XOR_W(u, v, x, y) V_ROL(V_XOR4(u, v, x, y), 1)
#define SHA1V_RING_WORD(t)                                                                      \
  ((t) < 16 ? w[(t) & 15]                                                                       \
            : (w[(t) & 15] = SHA1V_XOR_W(w[(t) & 15], w[((t) + 13) & 15], w[((t) + 8) & 15],  \
                                         w[((t) + 2) & 15])))
#define SHA1V_SCHEDULE                                                            \
  for (int t = 16; t < 80; ++t) w[t] = SHA1V_XOR_W(w[t - 16], w[t - 3], w[t - 8], w[t - 14]);
#define SHA1V_WORD(t) w[t]

#define SHA1V_CONSTANTS                                                                         \
  const TVec k0 = V_K(0x5a827999), k1 = V_K(0x6ed9eba1), k2 = V_K(0x8f1bbcdc), k3 = V_K(0xca62c1d6);
