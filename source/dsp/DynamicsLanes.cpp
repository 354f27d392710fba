// The lane kernel of the dynamics engine, compiled once per instruction set.
//
// Highway's foreach_target re-includes this file for each target (AVX-512, AVX2,
// SSE4 and the portable baseline), compiling each copy with that target's
// instruction set through function attributes, in namespace quenfold::N_<TARGET>.
// We pick among them ourselves with the compiler's CPU detection
// (__builtin_cpu_supports) instead of Highway's HWY_DYNAMIC_DISPATCH: that
// dispatcher lives in libhwy.so, which Debian ships only as a shared library
// and a user's machine need not have. Used this way Highway is header-only and
// the plug-in links nothing of it.
//
// Floating point stays strict (no fast-math). FMA contraction is allowed here,
// and the kernel uses fused multiply-adds where the formulas multiply and add:
// that only changes rounding, like the vector logarithm and exponential, whose
// results differ from libm's in the last bits.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "dsp/DynamicsLanes.cpp"
// SSSE3-only machines (no SSE4.2) take the portable kernel.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS HWY_SSSE3
#endif
// Instrumenting the four copies for the sanitizers takes the compiler many minutes;
// those builds check the portable one, which shares all of its logic with the others.
#if defined(QUENFOLD_SANITIZED_BUILD) && ! defined(HWY_COMPILE_ONLY_STATIC)
#define HWY_COMPILE_ONLY_STATIC 1
#endif
#include <hwy/foreach_target.h> // IWYU pragma: keep

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

#include "dsp/DynamicsLanes.h"
#include "dsp/DynamicsMath.h"
#include "dsp/SharedConstants.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

HWY_BEFORE_NAMESPACE();
namespace quenfold
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

using Lanes = DynamicsLanes;

// Per sample the lanes form one long chain of dependent operations (divisions,
// square roots, a logarithm and an exponential), so a single vector spends most
// of its time waiting. A Wide value is K vectors that every operation below
// advances together: the K chains run side by side and fill each other's waits.
#ifndef QUENFOLD_UNROLL
// The operations on the K vectors must unroll completely, or the vectors end up in memory.
#define QUENFOLD_UNROLL _Pragma ("GCC unroll 8")
#endif

template <class D, size_t K>
struct Wide
{
    hn::Vec<D> v[K];
};

template <class D, size_t K>
struct WideMask
{
    hn::Mask<D> m[K];
};

#define QUENFOLD_WIDE_UNARY(name, expression)                           \
    template <class D, size_t K>                                        \
    HWY_INLINE Wide<D, K> name (const Wide<D, K>& a)                    \
    {                                                                   \
        Wide<D, K> r;                                                   \
        QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)                  \
            r.v[k] = expression (a.v[k]);                               \
        return r;                                                       \
    }

#define QUENFOLD_WIDE_BINARY(name, Result, field, expression)           \
    template <class D, size_t K>                                        \
    HWY_INLINE Result<D, K> name (const Wide<D, K>& a, const Wide<D, K>& b) \
    {                                                                   \
        Result<D, K> r;                                                 \
        QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)                  \
            r.field[k] = expression (a.v[k], b.v[k]);                   \
        return r;                                                       \
    }

QUENFOLD_WIDE_UNARY (wAbs, hn::Abs)
QUENFOLD_WIDE_UNARY (wNeg, hn::Neg)
QUENFOLD_WIDE_UNARY (wSqrt, hn::Sqrt)
QUENFOLD_WIDE_BINARY (wAdd, Wide, v, hn::Add)
QUENFOLD_WIDE_BINARY (wSub, Wide, v, hn::Sub)
QUENFOLD_WIDE_BINARY (wMul, Wide, v, hn::Mul)
QUENFOLD_WIDE_BINARY (wDiv, Wide, v, hn::Div)
QUENFOLD_WIDE_BINARY (wMin, Wide, v, hn::Min)
QUENFOLD_WIDE_BINARY (wMax, Wide, v, hn::Max)
QUENFOLD_WIDE_BINARY (wXor, Wide, v, hn::Xor)
QUENFOLD_WIDE_BINARY (wGt, WideMask, m, hn::Gt)
QUENFOLD_WIDE_BINARY (wLt, WideMask, m, hn::Lt)
QUENFOLD_WIDE_BINARY (wEq, WideMask, m, hn::Eq)
QUENFOLD_WIDE_BINARY (wNe, WideMask, m, hn::Ne)

#define QUENFOLD_WIDE_TERNARY(name, expression)                                                         \
    template <class D, size_t K>                                                                        \
    HWY_INLINE Wide<D, K> name (const Wide<D, K>& a, const Wide<D, K>& b, const Wide<D, K>& c)          \
    {                                                                                                   \
        Wide<D, K> r;                                                                                   \
        QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)                                                  \
            r.v[k] = expression (a.v[k], b.v[k], c.v[k]);                                               \
        return r;                                                                                       \
    }

QUENFOLD_WIDE_TERNARY (wMulAdd, hn::MulAdd)       // a * b + c
QUENFOLD_WIDE_TERNARY (wNegMulAdd, hn::NegMulAdd) // c - a * b

#undef QUENFOLD_WIDE_UNARY
#undef QUENFOLD_WIDE_BINARY
#undef QUENFOLD_WIDE_TERNARY

template <class D, size_t K>
HWY_INLINE Wide<D, K> wSelect (const WideMask<D, K>& m, const Wide<D, K>& yes, const Wide<D, K>& no)
{
    Wide<D, K> r;
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::IfThenElse (m.m[k], yes.v[k], no.v[k]);
    return r;
}

template <class D, size_t K>
HWY_INLINE Wide<D, K> wClamp (const Wide<D, K>& x, const Wide<D, K>& lo, const Wide<D, K>& hi)
{
    return wMin (wMax (x, lo), hi);
}

template <class D, size_t K>
HWY_INLINE Wide<D, K> wSet (D d, double value)
{
    Wide<D, K> r;
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::Set (d, value);
    return r;
}

template <class D, size_t K>
HWY_INLINE Wide<D, K> wLoad (D d, const double* p)
{
    Wide<D, K> r;
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::LoadU (d, p + k * hn::Lanes (d));
    return r;
}

/** Each lane's side chain: slots[index[lane]]. */
template <class D, size_t K>
HWY_INLINE Wide<D, K> wPickSide (D d, const double* slots, const std::int64_t* index)
{
    Wide<D, K> r;
#if HWY_TARGET == HWY_AVX3
    // The eight slots fill one vector: one permute per vector.
    const auto table = hn::Load (d, slots);
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::TableLookupLanes (table, hn::SetTableIndices (d, index + k * hn::Lanes (d)));
#else
    const hn::RebindToSigned<D> di;
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        r.v[k] = hn::GatherIndex (d, slots, hn::LoadU (di, index + k * hn::Lanes (d)));
#endif
    return r;
}

template <class D, size_t K>
HWY_INLINE void wStore (D d, const Wide<D, K>& a, double* p)
{
    QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)
        hn::StoreU (a.v[k], d, p + k * hn::Lanes (d));
}

#if HWY_TARGET == HWY_AVX3
// AVX-512 gives the logarithm and the exponential short chains: the exponent and
// mantissa come out in one instruction each, a 16-entry table is one two-source
// permute, and scaling by a power of two is one instruction at any exponent. The
// polynomials only have to cover a 16th of an octave, so they are short, and
// Estrin's scheme evaluates them in a few steps. Both stay within a few units in
// the last place of libm's results over the levels and gains the engine meets.
using Vec8 = hn::Vec512<double>;

/** 1 / c and -ln(1 / c) for the centres c = 1 + 2i / 33 of the 16 intervals the
    logarithm splits an octave into; the first centre is 1, so ln(1) is exactly 0
    and logarithms near 1 keep their relative precision (the upward stage's
    response is the square root of a gain's logarithm as the gain settles to 1). */
alignas (64) constexpr double reciprocalCentres[16] = {
    0x1.0000000000000p+0, 0x1.e2be2be2be2bep-1, 0x1.c8a60dd67c8a6p-1, 0x1.b13b13b13b13bp-1,
    0x1.9c18f9c18f9c2p-1, 0x1.88ee23b88ee24p-1, 0x1.7777777777777p-1, 0x1.677d46cefa8dap-1,
    0x1.58d0fac687d63p-1, 0x1.4b4b4b4b4b4b5p-1, 0x1.3ecade304d487p-1, 0x1.3333333333333p-1,
    0x1.286bca1af286cp-1, 0x1.1e5f75270d045p-1, 0x1.14fbcda3ac10dp-1, 0x1.0c30c30c30c31p-1
};

alignas (64) constexpr double logCentres[16] = {
    0.0, 0x1.e20578e8ebd1ap-5, 0x1.d49ff2ca1dd87p-4, 0x1.562073b255055p-3,
    0x1.bc8c50b8f37c8p-3, 0x1.0f0b909f99a00p-2, 0x1.3d9940e70869cp-2, 0x1.6a209d5d9bf2ap-2,
    0x1.94ccdcae50c33p-2, 0x1.bdc4053da4170p-2, 0x1.e527b9a641ecep-2, 0x1.058aefa811452p-1,
    0x1.17d493a15ef83p-1, 0x1.297cbfae26882p-1, 0x1.3a8e3853c7d22p-1, 0x1.4b12b73c1dd95p-1
};

/** 2^(j / 16). */
alignas (64) constexpr double sixteenthPowersOfTwo[16] = {
    0x1.0000000000000p+0, 0x1.0b5586cf9890fp+0, 0x1.172b83c7d517bp+0, 0x1.2387a6e756238p+0,
    0x1.306fe0a31b715p+0, 0x1.3dea64c123422p+0, 0x1.4bfdad5362a27p+0, 0x1.5ab07dd485429p+0,
    0x1.6a09e667f3bcdp+0, 0x1.7a11473eb0187p+0, 0x1.8ace5422aa0dbp+0, 0x1.9c49182a3f090p+0,
    0x1.ae89f995ad3adp+0, 0x1.c199bdd85529cp+0, 0x1.d5818dcfba487p+0, 0x1.ea4afa2a490dap+0
};

/** table[index & 15] per lane: the low four bits of each 64-bit index pick the entry. */
HWY_INLINE __m512d lookUp (const double* table, __m512i index)
{
    return _mm512_permutex2var_pd (_mm512_load_pd (table), index, _mm512_load_pd (table + 8));
}

HWY_INLINE __m512d fma8 (__m512d a, __m512d b, __m512d c) { return _mm512_fmadd_pd (a, b, c); }
HWY_INLINE __m512d set8 (double v) { return _mm512_set1_pd (v); }

/** ln(x) for positive normal x. With y = 33x / 32 = 2^e * (1 + i/16 + ...), x / 2^e
    lies within 1/33 of the centre of interval i (y only picks the interval, so its
    rounding does not matter); ln(1 + r) by its series to r^8 (the first term left
    out is below 3e-15). */
HWY_INLINE Vec8 logarithm (hn::Full512<double>, Vec8 x)
{
    const auto y = _mm512_mul_pd (x.raw, set8 (33.0 / 32.0));
    const auto e = _mm512_getexp_pd (y);
    const auto index = _mm512_srli_epi64 (_mm512_castpd_si512 (y), 48);
    const auto m = _mm512_scalef_pd (x.raw, _mm512_sub_pd (_mm512_setzero_pd(), e));
    const auto r = _mm512_fmsub_pd (m, lookUp (reciprocalCentres, index), set8 (1.0));
    const auto base = fma8 (e, set8 (0x1.62e42fefa39efp-1), lookUp (logCentres, index));

    const auto r2 = _mm512_mul_pd (r, r);
    const auto r4 = _mm512_mul_pd (r2, r2);
    const auto a = fma8 (set8 (1.0 / 3.0), r, set8 (-0.5));
    const auto b = fma8 (set8 (1.0 / 5.0), r, set8 (-0.25));
    const auto c = fma8 (set8 (-1.0 / 8.0), r2, fma8 (set8 (1.0 / 7.0), r, set8 (-1.0 / 6.0)));
    const auto q = fma8 (c, r4, fma8 (b, r2, a));
    return Vec8 { _mm512_add_pd (base, fma8 (q, r2, r)) };
}

/** e^x: x = (k + f) ln2 / 16 with k an integer and |f| <= 1/2, so e^x =
    2^floor(k / 16) * 2^((k & 15) / 16) * e^r with |r| <= ln2 / 32; e^r by its series
    to r^6 (the first term left out is below 5e-16). Adding 1.5 * 2^52 rounds k into
    the low bits of the mantissa, where the table lookup finds k & 15 directly. For
    x = +0 or -0 every step is exact and the result is exactly 1, as std::exp gives. */
HWY_INLINE Vec8 exponential (hn::Full512<double>, Vec8 x)
{
    const auto shifter = set8 (0x1.8p52);
    const auto t = fma8 (x.raw, set8 (0x1.71547652b82fep+4), shifter);
    const auto k = _mm512_sub_pd (t, shifter);
    const auto r = _mm512_fnmadd_pd (k, set8 (0x1.62e42fefa39efp-5), x.raw);
    const auto power = lookUp (sixteenthPowersOfTwo, _mm512_castpd_si512 (t));

    const auto r2 = _mm512_mul_pd (r, r);
    const auto a = fma8 (set8 (1.0 / 6.0), r, set8 (0.5));
    const auto b = fma8 (set8 (1.0 / 720.0), r2, fma8 (set8 (1.0 / 120.0), r, set8 (1.0 / 24.0)));
    const auto q = fma8 (b, r2, a);
    const auto y = fma8 (_mm512_mul_pd (power, r2), q, fma8 (power, r, power));
    return Vec8 { _mm512_scalef_pd (y, _mm512_mul_pd (k, set8 (1.0 / 16.0))) };
}
#else
template <class D>
HWY_INLINE hn::Vec<D> logarithm (D d, hn::Vec<D> x)
{
    // Inputs are floored at 0.0001, so the subnormal handling can go.
    return hn::impl::Log<D, hn::Vec<D>, false> (d, x);
}

template <class D>
HWY_INLINE hn::Vec<D> exponential (D d, hn::Vec<D> x)
{
    return hn::Exp (d, x);
}
#endif

// The per-vector functions above on K vectors.
#define QUENFOLD_WIDE_OF(name, function)                        \
    template <class D, size_t K>                                \
    HWY_INLINE Wide<D, K> name (D d, const Wide<D, K>& a)       \
    {                                                           \
        Wide<D, K> r;                                           \
        QUENFOLD_UNROLL for (size_t k = 0; k < K; ++k)          \
            r.v[k] = function (d, a.v[k]);                      \
        return r;                                               \
    }

QUENFOLD_WIDE_OF (wLog, logarithm)
QUENFOLD_WIDE_OF (wExp, exponential)

#undef QUENFOLD_WIDE_OF

template <class D, size_t K>
HWY_INLINE Wide<D, K> applyPower (Wide<D, K> x, const Lanes::PowerSteps& steps, const Wide<D, K>& one)
{
    if (steps.isConstantOne)
        return one;

    for (int i = 0; i < steps.squareRoots; ++i)
        x = wSqrt (x);

    if (steps.multiplications == 3)
    {
        const auto square = wMul (x, x);
        return wMul (square, square);
    }

    auto result = x;

    for (int i = 0; i < steps.multiplications; ++i)
        result = wMul (result, x);

    return result;
}

/** Keeps the old state in the lanes that are frozen. */
template <bool freeze, class D, size_t K>
HWY_INLINE Wide<D, K> keep (const WideMask<D, K>& frozen, const Wide<D, K>& oldValue, const Wide<D, K>& newValue)
{
    if constexpr (freeze)
        return wSelect (frozen, oldValue, newValue);
    else
        return newValue;
}

/** The rows of K vectors of lanes from `lane` on. State and settings are read
    from the rows where they are used: registers could not hold them all, and
    loads from the first-level cache cost nothing on the chain. Every row is
    addressed from one pointer with a constant offset: a pointer per row would
    take more registers than there are, and each load would first load its pointer. */
template <class D, size_t K>
struct Rows
{
    D d;
    Lanes& lanes;
    size_t lane;
    double* first = reinterpret_cast<double*> (&lanes.rows) + lane;

    Wide<D, K> operator() (int r) const { return wLoad<D, K> (d, first + r * Lanes::stride); }
    void store (int r, const Wide<D, K>& value) const { wStore (d, value, first + r * Lanes::stride); }
};

/** A follower's rectifier: (1 + offset) |x| for a positive x, (1 - offset) |x| otherwise
    (at 0 either is 0), with the offset between its values at no and at full gain change.
    The sum comes first: with an offset near 1 the difference keeps its precision. */
template <int base, class D, size_t K>
HWY_INLINE Wide<D, K> rectify (const Rows<D, K>& row, const Wide<D, K>& absX, const Wide<D, K>& signOfX,
                               const Wide<D, K>& response, const Wide<D, K>& one)
{
    const auto offset = wMulAdd (row (base + Lanes::offsetSpan), response, row (base + Lanes::lowOffset));
    return wMul (wAdd (wXor (offset, signOfX), one), absX);
}

/** One sample of one envelope follower, from its rectified side chain; returns its level.

    The follower needs only the reciprocals of its adaptive time scales, so it
    works with them throughout: the reciprocal of a clamped value is the clamped
    reciprocal, 1 / ratio is max(floor, v / newA), and 1 / rise is |newF - E| / e + 1.
    That leaves one division on the chain from one sample to the next; the
    reciprocals of e and of 1 + sag come from values known earlier. */
template <int base, bool freeze, class D, size_t K>
HWY_INLINE Wide<D, K> follow (const Rows<D, K>& row, const WideMask<D, K>& frozen, const Wide<D, K>& rectified,
                              const Wide<D, K>& response, const Wide<D, K>& inverseOnePlusSag,
                              const Lanes::PowerSteps& detection, const Lanes::PowerSteps& restore)
{
    const auto d = row.d;
    const auto zero = wSet<D, K> (d, 0.0);
    const auto one = wSet<D, K> (d, 1.0);
    const auto half = wSet<D, K> (d, 0.5);
    const auto floor = wSet<D, K> (d, 0.000001);
    const auto poleCeiling = wSet<D, K> (d, 1.0 - 0.000001);

    const auto E = row (base + Lanes::envelope);
    const auto S = row (base + Lanes::slowEnvelope);
    const auto L = row (base + Lanes::slewedLevel);
    const auto A = row (base + Lanes::attackState);
    const auto F = row (base + Lanes::fastEnvelope);

    const auto inverseE = wDiv (one, wMax (floor, E));

    const auto v = applyPower (rectified, detection, one);

    const auto newF = wMulAdd (wSub (F, v), row (base + Lanes::transientCoefficient), v);
    const auto newA = wMax (floor, wMulAdd (wSub (A, v), row (base + Lanes::attackCoefficient), v));

    const auto adaptMaximum = row (base + Lanes::adaptMaximum);
    const auto inverseRatio = wClamp (wDiv (v, newA), row (base + Lanes::ratioFloor), adaptMaximum);

    // A jump of the fast envelope away from E speeds up the side it moves to: by
    // growth = |newF - E| / e + 1 (which is 1 when newF equals E). inverseRatio already
    // lies between the adaptation limits (its floor is at least the lower one), and the
    // growth is at least 1, so of the two limits only the upper one can still apply.
    const auto rising = wGt (newF, E);
    const auto grown = wMin (wMul (inverseRatio, wMulAdd (wAbs (wSub (newF, E)), inverseE, one)), adaptMaximum);
    const auto attackPart = wSelect (rising, grown, inverseRatio);
    const auto releasePart = wSelect (rising, inverseRatio, grown);

    const auto inverseAttackScale = wMul (inverseOnePlusSag, attackPart);
    const auto inverseReleaseScale = wMul (inverseOnePlusSag, releasePart);

    const auto aC = wClamp (wMulAdd (row (base + Lanes::attackCoefficientMinusOne), inverseAttackScale, one), floor, poleCeiling);
    const auto rC = wClamp (wMulAdd (row (base + Lanes::releaseCoefficientMinusOne), inverseReleaseScale, one), floor, poleCeiling);

    auto newE = wMulAdd (wSub (E, newF), wSelect (rising, aC, rC), newF);

    // The slow envelope releases at about half the speed: (rC - 1) / 2 + 1.
    const auto slowCoefficient = wSelect (wGt (newF, S), aC, wMulAdd (rC, half, half));
    const auto newS = wMulAdd (wSub (S, newF), slowCoefficient, newF);

    newE = wSelect (wGt (newS, newE), wMulAdd (wSub (newE, newS), rC, newS), newE);

    const auto target = wMulAdd (wSub (one, response), newE, wMul (response, newS));
    const auto difference = wSub (target, L);
    const auto riseStep = wMin (wMul (row (base + Lanes::attackSlewLimit), inverseAttackScale), difference);
    const auto fallStep = wMax (wMul (row (base + Lanes::negativeReleaseSlewLimit), inverseReleaseScale), difference);
    const auto newL = wAdd (L, wSelect (wGt (difference, zero), riseStep, fallStep));

    row.store (base + Lanes::envelope, keep<freeze> (frozen, E, newE));
    row.store (base + Lanes::slowEnvelope, keep<freeze> (frozen, S, newS));
    row.store (base + Lanes::slewedLevel, keep<freeze> (frozen, L, newL));
    row.store (base + Lanes::attackState, keep<freeze> (frozen, A, newA));
    row.store (base + Lanes::fastEnvelope, keep<freeze> (frozen, F, newF));

    return applyPower (newL, restore, one);
}

/** The powers as the lanes hold them, read at run time. */
struct LanePowers
{
    static const Lanes::PowerSteps& lowDetection (const Lanes& l) { return l.lowDetection; }
    static const Lanes::PowerSteps& highDetection (const Lanes& l) { return l.highDetection; }
    static const Lanes::PowerSteps& lowRestore (const Lanes& l) { return l.lowRestore; }
    static const Lanes::PowerSteps& highRestore (const Lanes& l) { return l.highRestore; }
    static const Lanes::PowerSteps& response (const Lanes& l) { return l.responsePower; }
};

/** The default powers (detection 0.5 and 4, response 0.5) fixed at compile time, so
    that their square roots and multiplications are laid out straight. */
struct DefaultPowers
{
    static constexpr Lanes::PowerSteps lowDetection (const Lanes&) { return { 1, 0, false }; }
    static constexpr Lanes::PowerSteps highDetection (const Lanes&) { return { 0, 3, false }; }
    static constexpr Lanes::PowerSteps lowRestore (const Lanes&) { return { 0, 1, false }; }
    static constexpr Lanes::PowerSteps highRestore (const Lanes&) { return { 2, 0, false }; }
    static constexpr Lanes::PowerSteps response (const Lanes&) { return { 1, 0, false }; }

    static bool matches (const Lanes& l)
    {
        const auto same = [] (const Lanes::PowerSteps& a, const Lanes::PowerSteps& b) {
            return a.squareRoots == b.squareRoots && a.multiplications == b.multiplications
                   && a.isConstantOne == b.isConstantOne;
        };
        return same (l.lowDetection, lowDetection (l)) && same (l.highDetection, highDetection (l))
               && same (l.lowRestore, lowRestore (l)) && same (l.highRestore, highRestore (l))
               && same (l.responsePower, response (l));
    }
};

/** What a set of lanes needs beyond the downward path. */
struct SetFlags
{
    bool upward = false;
    bool ratioBelowOne = false;
    bool variMu = false;
    bool parallel = false;
    /** Both followers of every lane rectify alike (the engine sets them so). */
    bool sharedRectifier = false;
};

/** One sample of the gain units of K vectors of lanes; takes and returns their gains,
    which stay in registers from one sample to the next (the gain ends each sample's
    chain and starts the next one's, so a trip through memory would lengthen it). */
template <bool freeze, class Powers, class D, size_t K>
HWY_INLINE Wide<D, K> stepUnits (const Rows<D, K>& row, size_t sample, const SetFlags& flags, const Wide<D, K>& gain)
{
    using W = Wide<D, K>;
    const auto d = row.d;
    auto& lanes = row.lanes;
    const auto zero = wSet<D, K> (d, 0.0);
    const auto one = wSet<D, K> (d, 1.0);
    const auto levelFloor = wSet<D, K> (d, 0.0001);
    const auto toDecibels = wSet<D, K> (d, logToDecibels);

    WideMask<D, K> frozen;

    if constexpr (freeze)
        frozen = wNe (row (Lanes::isFrozenWhenParallelOff), zero);

    const auto sag = row (Lanes::sag);

    // The present gain change as a fraction of the most the stage gives.
    W r = wMin (wAbs (wSub (one, gain)), one);

    if (flags.ratioBelowOne)
        r = wSelect (wNe (row (Lanes::isRatioBelowOne), zero), wSub (one, wDiv (one, wMax (one, gain))), r);

    if (flags.upward)
    {
        const auto boostDB = wAbs (wMul (toDecibels, wLog (d, wMax (levelFloor, gain))));
        const auto largest = wMax (one, wMul (wAbs (row (Lanes::slopeState)), row (Lanes::upwardRange)));
        r = wSelect (wNe (row (Lanes::isUpward), zero), wMin (wDiv (boostDB, largest), one), r);
    }

    const auto response = applyPower (r, Powers::response (lanes), one);
    const auto newSag = wMulAdd (wSub (sag, response), row (Lanes::sagCoefficient), response);
    const auto inverseOnePlusSag = wDiv (one, wAdd (one, newSag));

    const auto side = wPickSide<D, K> (d, lanes.sideChains[sample], lanes.sideChainOf + row.lane);
    const auto absSide = wAbs (side);
    const auto signOfSide = wXor (side, absSide);
    const auto lowRectified = rectify<Lanes::lowFollowerBase> (row, absSide, signOfSide, response, one);
    const auto highRectified = flags.sharedRectifier
                                   ? lowRectified
                                   : rectify<Lanes::highFollowerBase> (row, absSide, signOfSide, response, one);
    const auto lo = follow<Lanes::lowFollowerBase, freeze> (row, frozen, lowRectified, response, inverseOnePlusSag,
                                                            Powers::lowDetection (lanes), Powers::lowRestore (lanes));
    const auto hi = follow<Lanes::highFollowerBase, freeze> (row, frozen, highRectified, response, inverseOnePlusSag,
                                                             Powers::highDetection (lanes), Powers::highRestore (lanes));

    const auto level = wMulAdd (hi, response, wMul (lo, wSub (one, response)));
    // The gain computer works in natural-log units (the rows hold threshold and knee
    // converted), which spares a multiplication on either side of it.
    const auto effectiveThreshold = wNegMulAdd (newSag, row (Lanes::logThresholdShift), row (Lanes::logThreshold));
    const auto over = wSub (wLog (d, wMax (levelFloor, level)), effectiveThreshold);

    // Vari-mu: the ratio grows towards variMu times itself as the gain change grows.
    auto s = row (Lanes::slope);

    if (flags.variMu)
    {
        const auto grown = wMul (wMulAdd (row (Lanes::variMuMinusOne), response, one), row (Lanes::ratio));
        s = wSelect (wNe (row (Lanes::usesVariMu), zero), wSub (one, wDiv (one, grown)), s);
    }

    // The upward knee is the downward one mirrored: gain(over) = -downwardGain(-over).
    // Sets without an upward stage skip the mirroring.
    const auto modeSign = row (Lanes::modeSign);
    const auto halfKnee = row (Lanes::logHalfKnee);
    const auto o = flags.upward ? wMul (over, modeSign) : over;
    const auto inKnee = wAdd (o, halfKnee);
    const auto kneeGain = wMul (wMul (s, inKnee), wMul (inKnee, row (Lanes::negativeLogKneeFactor)));
    const auto aboveGain = wSelect (wGt (o, halfKnee), wNegMulAdd (s, o, zero), kneeGain);
    const auto downwardGain = wSelect (wLt (inKnee, zero), zero, aboveGain);
    const auto logGain = flags.upward ? wMul (downwardGain, modeSign) : downwardGain;

#if HWY_TARGET == HWY_AVX3
    // The exponential above gives exactly 1 for a log gain of +0 or -0.
    const auto target = wExp (d, logGain);
#else
    const auto target = wSelect (wEq (logGain, zero), one, wExp (d, logGain));
#endif
    const auto newGain = wMulAdd (wSub (gain, target), row (Lanes::smoothCoefficient), target);

    wStore (d, newGain, lanes.gainOutput[sample] + row.lane);
    row.store (Lanes::slopeState, keep<freeze> (frozen, row (Lanes::slopeState), s));
    row.store (Lanes::sag, keep<freeze> (frozen, sag, newSag));
    return keep<freeze> (frozen, gain, newGain);
}

/** Runs K vectors of lanes from `lane` on through numSamples samples. */
template <class Powers, class D, size_t K>
HWY_NOINLINE void processSet (D d, Lanes& lanes, size_t lane, int numSamples)
{
    SetFlags flags;
    flags.sharedRectifier = true;

    for (size_t i = lane; i < lane + K * hn::Lanes (d); ++i)
    {
        for (auto r : { Lanes::lowOffset, Lanes::offsetSpan })
            flags.sharedRectifier = flags.sharedRectifier
                                    && lanes.rows[Lanes::lowFollowerBase + r][i] == lanes.rows[Lanes::highFollowerBase + r][i];

        flags.upward = flags.upward || lanes.rows[Lanes::isUpward][i] != 0.0;
        flags.ratioBelowOne = flags.ratioBelowOne || lanes.rows[Lanes::isRatioBelowOne][i] != 0.0;
        flags.variMu = flags.variMu || lanes.rows[Lanes::usesVariMu][i] != 0.0;
        flags.parallel = flags.parallel || lanes.rows[Lanes::isFrozenWhenParallelOff][i] != 0.0;
    }

    const Rows<D, K> row { d, lanes, lane };
    auto gain = row (Lanes::gain);

    for (size_t sample = 0; sample < static_cast<size_t> (numSamples); ++sample)
    {
        if (flags.parallel && lanes.parallelOff[sample])
            gain = stepUnits<true, Powers> (row, sample, flags, gain);
        else
            gain = stepUnits<false, Powers> (row, sample, flags, gain);
    }

    row.store (Lanes::gain, gain);
}

template <class Powers>
void processSets (Lanes& lanes, int numSamples)
{
    // The vectors of a set run side by side; up to four at a time (more would add
    // little and make the code, compiled once per count, much larger).
    using DT = hn::ScalableTag<double>;
    const DT d;
    constexpr size_t maxSet = 4;
    const auto width = hn::Lanes (d);
    auto vectors = (static_cast<size_t> (lanes.numLanes) + width - 1) / width;
    size_t lane = 0;

    while (vectors > 0)
    {
        // Too many for one set: halves, so that the sets come out even.
        const auto count = std::min (maxSet, vectors > maxSet ? (vectors + 1) / 2 : vectors);

        switch (count)
        {
            case 1: processSet<Powers, DT, 1> (d, lanes, lane, numSamples); break;
            case 2: processSet<Powers, DT, 2> (d, lanes, lane, numSamples); break;
            case 3: processSet<Powers, DT, 3> (d, lanes, lane, numSamples); break;
            default: processSet<Powers, DT, 4> (d, lanes, lane, numSamples); break;
        }

        vectors -= count;
        lane += count * width;
    }
}

void processLanes (Lanes& lanes, int numSamples)
{
    if (DefaultPowers::matches (lanes))
        processSets<DefaultPowers> (lanes, numSamples);
    else
        processSets<LanePowers> (lanes, numSamples);
}

} // namespace HWY_NAMESPACE
} // namespace quenfold
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

#include <algorithm>

#include <cpuid.h>

namespace
{
/** F16C from CPUID leaf 1 itself: clang's __builtin_cpu_supports does not know it. */
bool cpuHasF16c() noexcept
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid (1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_F16C) != 0;
}

DynamicsLanes::Kernel kernelFor ([[maybe_unused]] DynamicsLanes::Target target) noexcept
{
    // Tests, not a switch: a build may compile the portable kernel alone.
#if HWY_TARGETS & HWY_AVX3
    if (target == DynamicsLanes::Target::avx512)
        return &quenfold::N_AVX3::processLanes;
#endif
#if HWY_TARGETS & HWY_AVX2
    if (target == DynamicsLanes::Target::avx2)
        return &quenfold::N_AVX2::processLanes;
#endif
#if HWY_TARGETS & HWY_SSE4
    if (target == DynamicsLanes::Target::sse4)
        return &quenfold::N_SSE4::processLanes;
#endif
    return &quenfold::HWY_STATIC_DISPATCH (processLanes);
}
} // namespace

DynamicsLanes::DynamicsLanes()
{
    for (auto& r : rows)
        std::fill (std::begin (r), std::end (r), 0.0);

    for (auto& r : sideChains)
        std::fill (std::begin (r), std::end (r), 0.0);

    std::fill (std::begin (sideChainOf), std::end (sideChainOf), std::int64_t { 0 });

    for (auto& r : gainOutput)
        std::fill (std::begin (r), std::end (r), 1.0);

    std::fill (std::begin (parallelOff), std::end (parallelOff), false);
    setTarget (bestTarget());
}

bool DynamicsLanes::isSupported (Target t) noexcept
{
    // The features each of Highway's x86 targets is compiled for.
    __builtin_cpu_init();
    const bool sse4 = __builtin_cpu_supports ("ssse3") && __builtin_cpu_supports ("sse4.1")
                      && __builtin_cpu_supports ("sse4.2") && __builtin_cpu_supports ("pclmul")
                      && __builtin_cpu_supports ("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports ("avx") && __builtin_cpu_supports ("avx2")
                      && __builtin_cpu_supports ("bmi") && __builtin_cpu_supports ("bmi2")
                      && __builtin_cpu_supports ("fma") && cpuHasF16c();
    const bool avx512 = avx2 && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl")
                        && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512bw");

    switch (t)
    {
        case Target::portable: return true;
        case Target::sse4: return sse4 && kernelFor (t) != kernelFor (Target::portable);
        case Target::avx2: return avx2 && kernelFor (t) != kernelFor (Target::portable);
        case Target::avx512: return avx512 && kernelFor (t) != kernelFor (Target::portable);
        default: return false;
    }
}

DynamicsLanes::Target DynamicsLanes::bestTarget() noexcept
{
    for (auto t : { Target::avx512, Target::avx2, Target::sse4 })
        if (isSupported (t))
            return t;

    return Target::portable;
}

const char* DynamicsLanes::getName (Target t) noexcept
{
    switch (t)
    {
        case Target::sse4: return "SSE4";
        case Target::avx2: return "AVX2";
        case Target::avx512: return "AVX-512";
        case Target::portable:
        default: return "portable";
    }
}

void DynamicsLanes::setTarget (Target t) noexcept
{
    if (! isSupported (t))
        return;

    target = t;
    kernel = kernelFor (t);
}

void DynamicsLanes::process (int numSamples) noexcept
{
    if (numLanes > 0 && numSamples > 0)
        kernel (*this, std::min (numSamples, maxSamples));
}

DynamicsLanes::PowerSteps DynamicsLanes::raiseSteps (double power) noexcept
{
    PowerSteps steps;

    if (1.0 > power)
    {
        for (auto m = quenfold::integerPart (1.0 / power); m > 1; m /= 2)
            ++steps.squareRoots;
    }
    else
    {
        steps.multiplications = std::max (0, quenfold::integerPart (power) - 1);
    }

    return steps;
}

DynamicsLanes::PowerSteps DynamicsLanes::restoreSteps (double power) noexcept
{
    PowerSteps steps;

    if (! (power < 1.0))
    {
        for (auto n = quenfold::integerPart (power); n > 1; n /= 2)
            ++steps.squareRoots;
    }
    else
    {
        const auto n = quenfold::integerPart (1.0 / power);
        steps.isConstantOne = n <= 0;
        steps.multiplications = std::max (0, n - 1);
    }

    return steps;
}

void DynamicsLanes::fillPadding() noexcept
{
    if (numLanes <= 0)
        return;

    for (auto& r : rows)
        std::fill (r + numLanes, r + maxLanes, r[0]);

    std::fill (sideChainOf + numLanes, sideChainOf + maxLanes, sideChainOf[0]);
}

#endif // HWY_ONCE
