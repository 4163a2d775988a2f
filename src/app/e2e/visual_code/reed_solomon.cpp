/*
 * Adds parity bytes to a message and uses them to repair a damaged codeword, with arithmetic in
 * GF(2^8) done through logarithm tables. The constructor fills the tables first and then builds
 * the generator from them. Decoding runs as a chain: syndromes, error locator, error positions,
 * error values, then a second syndrome check. A step that finds a contradiction ends the chain
 * with no result. After construction the methods only read the tables.
 */
#include "e2e/visual_code/reed_solomon.h"

#include <algorithm>

ReedSolomon::ReedSolomon() {
    // x runs through the powers of 2, reduced by 0x11D when they leave a byte: after 128 comes 256
    // ^ 0x11D = 29, so m_exp[8] is 29. Zero is not a power of 2, so its log entry means nothing
    // and mul and div handle zero separately.
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        m_exp[i] = uint8_t(x);
        m_log[x] = uint8_t(i);
        x <<= 1;
        if (x > 255) x ^= 0x11D;
    }
    // The powers repeat with period 255. Storing them twice lets mul add two logs, at most 254 +
    // 254 = 508, without a modulo.
    for (int i = 255; i < 512; ++i) m_exp[i] = m_exp[i - 255];

    // Multiplies the factors (x + alpha^i) together, giving 25 coefficients of which the first is
    // 1. encode relies on that leading 1.
    m_generator = {1};
    for (int i = 0; i < kParity; ++i) m_generator = polyMul(m_generator, {1, alphaPow(i)});
}

// Coefficients start at the highest degree, so the shorter polynomial is aligned to the end: with
// sizes 3 and 1, q[0] lands on r[2]. Addition in this field is XOR.
ReedSolomon::Poly ReedSolomon::polyAdd(const Poly& p, const Poly& q) const {
    Poly r(std::max(p.size(), q.size()), 0);
    for (size_t i = 0; i < p.size(); ++i) r[i + r.size() - p.size()] = p[i];
    for (size_t i = 0; i < q.size(); ++i) r[i + r.size() - q.size()] ^= q[i];
    return r;
}

ReedSolomon::Poly ReedSolomon::polyMul(const Poly& p, const Poly& q) const {
    if (p.empty() || q.empty()) return {};
    Poly r(p.size() + q.size() - 1, 0);
    for (size_t i = 0; i < q.size(); ++i)
        for (size_t j = 0; j < p.size(); ++j) r[i + j] ^= mul(p[j], q[i]);
    return r;
}

ReedSolomon::Poly ReedSolomon::polyScale(const Poly& p, uint8_t s) const {
    Poly r(p.size());
    for (size_t i = 0; i < p.size(); ++i) r[i] = mul(p[i], s);
    return r;
}

// Horner's scheme: one multiplication and one XOR for each coefficient after the first.
uint8_t ReedSolomon::polyEval(const Poly& p, uint8_t x) const {
    if (p.empty()) return 0;
    uint8_t v = p[0];
    for (size_t i = 1; i < p.size(); ++i) v = mul(v, x) ^ p[i];
    return v;
}

QByteArray ReedSolomon::encode(const QByteArray& message) const {
    const int len = int(message.size());
    Poly out(size_t(len + kParity), 0);
    for (int j = 0; j < len; ++j) out[j] = uint8_t(message.at(j));
    // Long division by the generator. Its leading coefficient is 1, so each step would just cancel
    // out[j]; the inner loop starts at 1 and leaves that place alone. The remainder collects in
    // the last 24 places and becomes the parity.
    for (int j = 0; j < len; ++j) {
        const uint8_t coef = out[j];
        if (coef == 0) continue;
        for (int k = 1; k <= kParity; ++k) out[j + k] ^= mul(m_generator[k], coef);
    }
    QByteArray result = message;
    for (int k = 0; k < kParity; ++k) result.append(char(out[len + k]));
    return result;
}

std::vector<uint8_t> ReedSolomon::syndromes(const Poly& codeword) const {
    // Entry 0 stays 0 so that entry i + 1 belongs to the root alpha^i.
    std::vector<uint8_t> synd(kParity + 1, 0);
    for (int i = 0; i < kParity; ++i) synd[i + 1] = polyEval(codeword, alphaPow(i));
    return synd;
}

std::optional<ReedSolomon::Poly> ReedSolomon::errorLocator(const std::vector<uint8_t>& synd) const {
    // Berlekamp-Massey.
    Poly errLoc{1};
    Poly oldLoc{1};
    for (int i = 0; i < kParity; ++i) {
        const int k = i + 1;
        uint8_t delta = synd[k];
        // errLoc ends with its constant term, so this index reads the coefficient of x^j. In round
        // i it has at most i + 1 coefficients, which keeps the syndrome index at 1 or above. A
        // delta of 0 means the current locator already predicts this syndrome.
        for (size_t j = 1; j < errLoc.size(); ++j)
            delta ^= mul(errLoc[errLoc.size() - 1 - j], synd[k - int(j)]);
        oldLoc.push_back(0);
        if (delta != 0) {
            if (oldLoc.size() > errLoc.size()) {
                Poly newLoc = polyScale(oldLoc, delta);
                oldLoc = polyScale(errLoc, inverse(delta));
                errLoc = std::move(newLoc);
            }
            errLoc = polyAdd(errLoc, polyScale(oldLoc, delta));
        }
    }
    // Leading zeros are removed because callers take size - 1 as the degree, that is, as the
    // number of errors.
    const auto first = std::find_if(errLoc.begin(), errLoc.end(), [](uint8_t c) { return c != 0; });
    errLoc.erase(errLoc.begin(), first);
    if (errLoc.empty()) return std::nullopt;
    return errLoc;
}

std::optional<std::vector<int>> ReedSolomon::findErrors(const Poly& errLoc, int n) const {
    // Chien search by trial over the positions of the shortened code only.
    const int errs = int(errLoc.size()) - 1;
    // Reversing the coefficients turns each root into its inverse, so a zero at alpha^i directly
    // names the byte that multiplies x^i. With n = 40, i = 0 is the last byte, position 39.
    Poly reversed(errLoc.rbegin(), errLoc.rend());
    std::vector<int> positions;
    for (int i = 0; i < n; ++i)
        if (polyEval(reversed, alphaPow(i)) == 0) positions.push_back(n - 1 - i);
    // Fewer roots than the degree means that the locator points outside this codeword, so there
    // are more errors than can be repaired.
    if (int(positions.size()) != errs) return std::nullopt;
    return positions;
}

std::optional<ReedSolomon::Poly> ReedSolomon::correctErrata(
    const Poly& codeword, const std::vector<uint8_t>& synd,
    const std::vector<int>& positions) const {
    const int n = int(codeword.size());
    std::vector<int> coefPos;
    for (int p : positions) coefPos.push_back(n - 1 - p);

    Poly locator{1};
    // Each error contributes a factor (1 + alpha^c * x), stored highest degree first as {alpha^c,
    // 1}.
    for (int c : coefPos) locator = polyMul(locator, polyAdd({1}, {alphaPow(c), 0}));

    // Forney: the evaluator is the syndrome polynomial times the locator,
    // modulo x^len(locator).
    const Poly reversedSynd(synd.rbegin(), synd.rend());
    Poly evaluator = polyMul(reversedSynd, locator);
    if (evaluator.size() > locator.size())
        evaluator.erase(evaluator.begin(), evaluator.end() - long(locator.size()));

    std::vector<uint8_t> x;
    for (int c : coefPos) x.push_back(alphaPow(c));

    Poly magnitudes(size_t(n), 0);
    for (size_t k = 0; k < x.size(); ++k) {
        const uint8_t xInv = inverse(x[k]);
        uint8_t denominator = 1;
        for (size_t l = 0; l < x.size(); ++l)
            if (l != k) denominator = mul(denominator, uint8_t(1 ^ mul(xInv, x[l])));
        // A factor is zero only when two error locations coincide, and the division would then be
        // meaningless.
        if (denominator == 0) return std::nullopt;
        // The unused zero in entry 0 of the syndromes gives the evaluator an extra factor x;
        // multiplying by x[k] cancels it again.
        const uint8_t y = mul(x[k], polyEval(evaluator, xInv));
        magnitudes[positions[k]] = div(y, denominator);
    }
    Poly corrected = codeword;
    for (int i = 0; i < n; ++i) corrected[i] ^= magnitudes[i];
    return corrected;
}

std::optional<QByteArray> ReedSolomon::decode(const QByteArray& codeword) const {
    const int n = int(codeword.size());
    // Exactly 24 bytes are accepted as parity of an empty message; anything shorter cannot be a
    // codeword.
    if (n < kParity) return std::nullopt;
    Poly cw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) cw[i] = uint8_t(codeword.at(i));

    const std::vector<uint8_t> synd = syndromes(cw);
    if (std::all_of(synd.begin(), synd.end(), [](uint8_t s) { return s == 0; }))
        return codeword.left(n - kParity);

    const auto errLoc = errorLocator(synd);
    if (!errLoc) return std::nullopt;
    // Each error costs two parity bytes: 12 errors need 24 and pass, 13 would need 26 and are
    // refused.
    if ((int(errLoc->size()) - 1) * 2 > kParity) return std::nullopt;
    const auto positions = findErrors(*errLoc, n);
    if (!positions) return std::nullopt;
    const auto corrected = correctErrata(cw, synd, *positions);
    if (!corrected) return std::nullopt;
    // The repaired word must itself be a valid codeword. This catches locators that looked
    // consistent but led to a wrong repair.
    const std::vector<uint8_t> check = syndromes(*corrected);
    if (std::any_of(check.begin(), check.end(), [](uint8_t s) { return s != 0; }))
        return std::nullopt;

    QByteArray out(n - kParity, '\0');
    for (int i = 0; i < n - kParity; ++i) out[i] = char((*corrected)[i]);
    return out;
}
