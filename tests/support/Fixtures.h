#pragma once

// The fixture keys in tests/fixtures (made with gpg by tests/fixtures/make-fixtures.sh).
// Ids are the 16-hex-digit key ids of the primary keys, as the key cache names keys;
// fingerprints are the 40-hex-digit fingerprints of the primary keys. Expiry times are
// seconds since 1970-01-01 UTC. Keys without a passphrase are unprotected.
//
// Files: <name>.pub.asc for every key below, <name>.sec.asc for alice, bob, carol, expired,
// dsa and three; two-keys.pub.asc (alice + bob), keyring.gpg (bob, binary);
// alice-signed.txt ("Hello from Alice\n" clear-signed by alice),
// bob-encrypted.asc ("Secret for Bob\n" to bob), alice-encrypted.asc ("Secret for Alice\n");
// bomb-1g-bob.asc (1 GiB of zeros compressed to about 2 KiB, encrypted for bob) and
// bomb-1g-signed-bob.asc (the same, signed by bob); alice-subkey-other.sec.asc (alice's
// encryption subkey alone, protected by "other"); victor.pub.asc, mallory.pub.asc,
// victor-signed.txt ("Signed by Victor\n" clear-signed by victor's primary key) and
// victor-subkey-signed.txt (clear-signed by victor's signing subkey).
namespace Fixtures {

// RSA 2048 + RSA 2048 encryption subkey, no expiry, protected.
inline constexpr const char *aliceId = "A394A23E4665A190";
inline constexpr const char *aliceFpr = "B052DD6FCC913EFC7E59F334A394A23E4665A190";
inline constexpr const char *aliceSubId = "AE3473D5E725A504";
inline constexpr const char *aliceUid = "Alice Example <alice@example.org>";
inline constexpr const char *alicePassphrase = "alice-pass";

// RSA 2048 + RSA 2048 encryption subkey, no expiry, unprotected.
inline constexpr const char *bobId = "34A4A48998FC9387";
inline constexpr const char *bobFpr = "24E40F2F20CD4F8DC3BFC53834A4A48998FC9387";
inline constexpr const char *bobSubId = "FC25E08E8263D0EB";
inline constexpr const char *bobUid = "Bob Example <bob@example.org>";

// RSA 2048 + RSA 2048 encryption subkey, no expiry, protected.
inline constexpr const char *carolId = "6D8BC31B6667FEFA";
inline constexpr const char *carolFpr = "F4634B3EB706B2D88A1912E16D8BC31B6667FEFA";
inline constexpr const char *carolUid = "Carol Example <carol@example.org>";
inline constexpr const char *carolPassphrase = "carol-pass";

// Created 2020-01-01, expired 2020-12-31 (primary key and subkey).
inline constexpr const char *expiredId = "CBAB3616B42BB653";
inline constexpr const char *expiredFpr = "F1E2A1B0229E8FAC26E15C9FCBAB3616B42BB653";
inline constexpr const char *expiredUid = "Expired Example <expired@example.org>";
inline constexpr long long expiredCreated = 1577836800;  // 2020-01-01 00:00:00 UTC
inline constexpr long long expiredExpires = 1609372800;  // 2020-12-31 00:00:00 UTC

// Revoked (no expiry).
inline constexpr const char *revokedId = "C1895B72D3672015";
inline constexpr const char *revokedFpr = "0EE1FD27824F89808F600FE9C1895B72D3672015";
inline constexpr const char *revokedUid = "Revoked Example <revoked@example.org>";

// Both expired (same dates as expired) and revoked.
inline constexpr const char *revexpId = "A96434530B797F23";
inline constexpr const char *revexpFpr = "EAB1E3BB3A57DB25BE35A4ABA96434530B797F23";
inline constexpr const char *revexpUid = "Revexp Example <revexp@example.org>";
inline constexpr long long revexpExpires = 1609372800;  // 2020-12-31 00:00:00 UTC

// DSA 1024 primary (algorithm 17) + ElGamal 2048 encryption subkey (algorithm 16), unprotected.
inline constexpr const char *dsaId = "F6AAC7A75D864158";
inline constexpr const char *dsaFpr = "6C5500C314DE4C708B0CBF28F6AAC7A75D864158";
inline constexpr const char *dsaSubId = "1C38946E86040D58";
inline constexpr const char *dsaUid = "Dsa Elgamal <dsa@example.org>";

// Three user ids, listed in this order (the first is the primary one), unprotected.
inline constexpr const char *threeId = "3F51FE00DE766CED";
inline constexpr const char *threeFpr = "C70CB8EDB702A70CC8BB5A653F51FE00DE766CED";
inline constexpr const char *threeUid1 = "Three Uids <one@example.org>";
inline constexpr const char *threeUid2 = "Second Uid <two@example.org>";
inline constexpr const char *threeUid3 = "Third Uid <three@example.org>";

// Primary key without expiry; its encryption subkey expires on 2035-06-30.
inline constexpr const char *subexpId = "8F4CACD059D0A5C9";
inline constexpr const char *subexpFpr = "D1C63BB702EE586DF6A480288F4CACD059D0A5C9";
inline constexpr const char *subexpSubId = "66D04311421633E9";
inline constexpr const char *subexpUid = "Sub Expiry <subexp@example.org>";
inline constexpr const char *subexpSubExpiryDate = "2035-06-30";
inline constexpr long long subexpSubExpires = 2066817600;  // 2035-06-30 12:00:00 UTC

// Primary key expires on 2034-01-15; its encryption subkey has no expiry.
inline constexpr const char *primexpId = "582BA4241A132ADB";
inline constexpr const char *primexpFpr = "042F678A4088069A180D9F7F582BA4241A132ADB";
inline constexpr const char *primexpSubId = "105B936A5A198C8F";
inline constexpr const char *primexpUid = "Prim Expiry <primexp@example.org>";
inline constexpr const char *primexpExpiryDate = "2034-01-15";
inline constexpr long long primexpExpires = 2020939200;  // 2034-01-15 12:00:00 UTC

// RSA 2048 signing primary key, an RSA 2048 signing subkey and an RSA 2048 encryption subkey,
// unprotected.
inline constexpr const char *victorId = "56D5BE2773817A8C";
inline constexpr const char *victorFpr = "37BFA392F2A176CCABA4078C56D5BE2773817A8C";
inline constexpr const char *victorSigningFpr = "87E224988CD304CED4BB7F3E85D9567CB37BD6B7";
inline constexpr const char *victorUid = "Victor Example <victor@example.org>";

// A key that borrows victor's: victor's user id, and as its encryption subkey victor's primary
// key material, whose fingerprint is victorFpr. It holds no back-signature of victor's key.
inline constexpr const char *malloryId = "32BE127ED7F3A814";
inline constexpr const char *malloryFpr = "D6879506F713A9F0E274923A32BE127ED7F3A814";

}  // namespace Fixtures
