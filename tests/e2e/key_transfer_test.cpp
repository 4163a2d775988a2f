/*
 * Checks that a 32-byte identity seed can be sealed under a PIN and opened again. A sealed code is
 * 77 bytes: one version byte, 16 of salt, 12 of nonce, 32 of ciphertext and 16 of tag. Errors of
 * the blocking calls are caught by expectFailure, while the QFuture calls pass through resultOf
 * and the await helpers. A bad seed length must give Argument, a bad version or a short code
 * Format, and a wrong PIN or changed bytes Authentication.
 */
#include "e2e/key_transfer.h"
#include "await_task.h"

#include <QCoroFuture>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The bytes count up from `fill`, so seedOf(7) holds 7 to 38; no two are equal, and a shifted or
// reordered result cannot pass as the seed.
QByteArray seedOf(char fill) {
    QByteArray seed(32, fill);
    for (int i = 0; i < seed.size(); ++i) seed[i] = char(fill + i);
    return seed;
}

// The future's result as a task, for awaitTask and awaitFailure.
QCoro::Task<QByteArray> resultOf(QFuture<QByteArray> future) {
    // The future is a by-value parameter, so it lives in the coroutine frame across the suspension
    // even when the caller passed a temporary.
    const QByteArray result = co_await future;
    co_return result;
}

// Other exception types are not caught here and end the test through gtest. ADD_FAILURE does not
// return, so a placeholder error follows it; its kind, Crypto, is one that no test here expects.
template <typename F>
KeyTransferError expectFailure(F&& f) {
    try {
        f();
    } catch (const KeyTransferError& e) {
        return e;
    }
    ADD_FAILURE() << "no KeyTransferError thrown";
    return KeyTransferError(KeyTransferError::Kind::Crypto, QString());
}

}  // namespace

TEST(KeyTransfer, SealLayoutAndFreshRandomness) {
    const QByteArray seed = seedOf(7);
    const QByteArray a = KeyTransfer::sealBlocking(seed, "012345");
    const QByteArray b = KeyTransfer::sealBlocking(seed, "012345");
    // The sizes are asserted first because the slices below rely on the fixed offsets 1, 17, 29
    // and 61.
    ASSERT_EQ(a.size(), 77);
    ASSERT_EQ(b.size(), 77);
    EXPECT_EQ(a.at(0), 1);
    EXPECT_NE(a.mid(1, 16), b.mid(1, 16));    // salt
    EXPECT_NE(a.mid(17, 12), b.mid(17, 12));  // nonce
    EXPECT_NE(a.mid(29, 32), b.mid(29, 32));  // ciphertext
    EXPECT_NE(a.right(16), b.right(16));      // tag
}

TEST(KeyTransfer, KnownAnswer) {
    // Computed independently (Python hashlib + cryptography's AESGCM).
    const QByteArray salt(16, '\x11');
    const QByteArray nonce(12, '\x22');
    EXPECT_EQ(KeyTransfer::deriveKey("000000", salt).toHex(),
              "f44fbe7cf3087b76757ea669ff621d29021660d96c7d355a27d0077d5c3697e1");
    // With salt and nonce given by the caller the output is fully determined, so the whole code
    // can be compared byte for byte.
    const QByteArray code = KeyTransfer::sealWith(seedOf(1), "000000", salt, nonce);
    EXPECT_EQ(code.toHex(), "01" + salt.toHex() + nonce.toHex() +
                                "e87f50294e289c835126ce17ea55d5d21d8f88e5e0eace0eb29025d6a48c276d"
                                "6d9dbd6c3a0329184ab16706f840535f");
    EXPECT_EQ(KeyTransfer::openBlocking(code, "000000"), seedOf(1));
}

TEST(KeyTransfer, OpenThroughFutureGivesSeedBack) {
    const QByteArray seed = seedOf(42);
    const QByteArray code = awaitTask(resultOf(KeyTransfer::seal(seed, "904417")));
    EXPECT_EQ(awaitTask(resultOf(KeyTransfer::open(code, "904417"))), seed);
}

TEST(KeyTransfer, WrongPinFailsAuthenticationThroughFuture) {
    const QByteArray code = KeyTransfer::sealBlocking(seedOf(3), "123456");
    const auto e = awaitFailure<KeyTransferError>(resultOf(KeyTransfer::open(code, "123457")));
    EXPECT_EQ(e.kind(), KeyTransferError::Kind::Authentication);
}

TEST(KeyTransfer, DamagedCodeFailsAuthentication) {
    const QByteArray good = KeyTransfer::sealBlocking(seedOf(3), "123456");
    // One bit is flipped in the salt (1), the nonce (20), the ciphertext (40) and the tag (70 and
    // its last byte 76). Byte 0 is left out, since a changed version is a Format error.
    for (int pos : {1, 20, 40, 70, 76}) {
        QByteArray code = good;
        code[pos] = char(code.at(pos) ^ 0x01);
        const auto e = expectFailure([&] { KeyTransfer::openBlocking(code, "123456"); });
        EXPECT_EQ(e.kind(), KeyTransferError::Kind::Authentication) << "byte " << pos;
    }
}

TEST(KeyTransfer, FormatErrorsInOrder) {
    const QByteArray good = KeyTransfer::sealBlocking(seedOf(5), "111111");
    QByteArray v2 = good;
    v2[0] = 2;
    // The version is checked before the length: an empty code and a 10-byte code of version 2 both
    // report the version, and only a code starting with version 1 gets as far as "truncated".
    const struct {
        const char* name;
        QByteArray code;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), "Unsupported transfer code version"},
        {"version 2", v2, "Unsupported transfer code version"},
        {"version 2 short", v2.left(10), "Unsupported transfer code version"},
        {"76 bytes", good.left(76), "Transfer code is truncated"},
        {"version only", good.left(1), "Transfer code is truncated"},
    };
    for (const auto& c : cases) {
        const auto e = expectFailure([&] { KeyTransfer::openBlocking(c.code, "111111"); });
        EXPECT_EQ(e.kind(), KeyTransferError::Kind::Format) << c.name;
        EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.name;
    }
}

TEST(KeyTransfer, LongerCodeIsNotRefusedByLength) {
    QByteArray code = KeyTransfer::sealBlocking(seedOf(9), "222222");
    code.insert(61, 'x');  // one extra byte before the tag
    const auto e = expectFailure([&] { KeyTransfer::openBlocking(code, "222222"); });
    EXPECT_EQ(e.kind(), KeyTransferError::Kind::Authentication);
}

TEST(KeyTransfer, SeedMustBe32Bytes) {
    for (int n : {0, 31, 33}) {
        const auto e = expectFailure([&] { KeyTransfer::sealBlocking(QByteArray(n, 'a'), "1"); });
        EXPECT_EQ(e.kind(), KeyTransferError::Kind::Argument);
        EXPECT_EQ(e.message(), "Identity seed must be 32 bytes");
    }
    // The argument is evaluated before awaitFailure is entered, so this passes only if seal()
    // delivers the error in its future instead of throwing at the call.
    const auto e =
        awaitFailure<KeyTransferError>(resultOf(KeyTransfer::seal(QByteArray(31, 'a'), "1")));
    EXPECT_EQ(e.message(), "Identity seed must be 32 bytes");
}

TEST(KeyTransfer, RandomPinIsSixDigits) {
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString pin = KeyTransfer::randomPin();
        ASSERT_EQ(pin.size(), 6);
        for (QChar c : pin) EXPECT_TRUE(c.isDigit());
        seen.insert(pin);
    }
    // Up to four repeats among the 50 draws are tolerated, though with a million possible PINs
    // even one is unlikely.
    EXPECT_GT(seen.size(), 45);
}
