#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Systematic Reed-Solomon code over GF(2^8) as QR Code uses it: primitive
// polynomial 0x11D, generator element 2, 24 parity bytes with the consecutive
// roots alpha^0 .. alpha^23. Corrects up to 12 byte errors in a codeword.
class ReedSolomon {
public:
    static constexpr int kParity = 24;
    using Poly = std::vector<uint8_t>;  // highest-degree coefficient first

    ReedSolomon();

    // The message followed by its 24 parity bytes.
    QByteArray encode(const QByteArray& message) const;
    // The data part after correction, or nothing when the codeword cannot be
    // corrected. Never throws, whatever the input.
    std::optional<QByteArray> decode(const QByteArray& codeword) const;

    const Poly& generator() const { return m_generator; }

    uint8_t mul(uint8_t a, uint8_t b) const {
        return (a == 0 || b == 0) ? 0 : m_exp[m_log[a] + m_log[b]];
    }
    uint8_t inverse(uint8_t a) const { return m_exp[255 - m_log[a]]; }
    uint8_t div(uint8_t a, uint8_t b) const {
        return a == 0 ? 0 : m_exp[(m_log[a] + 255 - m_log[b]) % 255];
    }
    uint8_t alphaPow(int p) const { return m_exp[(m_log[2] * p) % 255]; }

    Poly polyAdd(const Poly& p, const Poly& q) const;
    Poly polyMul(const Poly& p, const Poly& q) const;
    Poly polyScale(const Poly& p, uint8_t s) const;
    uint8_t polyEval(const Poly& p, uint8_t x) const;

private:
    std::vector<uint8_t> syndromes(const Poly& codeword) const;
    std::optional<Poly> errorLocator(const std::vector<uint8_t>& synd) const;
    std::optional<std::vector<int>> findErrors(const Poly& errLoc, int n) const;
    std::optional<Poly> correctErrata(const Poly& codeword, const std::vector<uint8_t>& synd,
                                      const std::vector<int>& positions) const;

    std::array<uint8_t, 512> m_exp{};
    std::array<uint8_t, 256> m_log{};
    Poly m_generator;
};
