// OpenPGP.js as a peer of the interoperability tests: each command reads and writes files, so
// that the tests compare bytes, never what a shell made of them.
//   node openpgpjs.mjs NODE_DIR COMMAND ARGUMENT...
// NODE_DIR holds node_modules/openpgp (scripts/setup.sh installs it into build/node). A
// passphrase "-" means none. Exit status 0: done; 1: the message did not decrypt or the
// signature did not verify (the reason on standard error); 2: wrong use or another failure.
//
//   generate KIND NAME EMAIL PASSPHRASE PRIVATE_OUT PUBLIC_OUT
//       A key pair, armoured. KIND "legacy": EdDSA primary key and ECDH Curve25519 subkey
//       (RFC 4880bis, what GnuPG 2.2 speaks); "rfc9580": Ed25519 and X25519 of RFC 9580.
//       Prints the primary key's fingerprint and key id, upper-case, on one line.
//   encrypt PUBLIC_KEY IN OUT             the bytes of IN as a binary message, armoured
//   encrypt-signed PUBLIC_KEY SIGNATURE IN OUT
//                                         the bytes of IN with the detached signature SIGNATURE
//                                         (armoured, made over any text) inside the encryption
//   decrypt PRIVATE_KEY PASSPHRASE IN OUT the decrypted bytes
//   sign PRIVATE_KEY PASSPHRASE IN OUT    a clear-signed message of the UTF-8 text of IN
//   verify PUBLIC_KEY IN OUT              checks a clear-signed message, writes its text
//   keys IN                               the fingerprints of the keys readKeys finds in IN (one
//                                         armoured block or binary keys), upper-case, one a line
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [nodeDir, command, ...args] = process.argv.slice(2);
const openpgp = createRequire(join(nodeDir ?? '.', 'package.json'))('openpgp');

async function privateKey(file, passphrase) {
    const key = await openpgp.readPrivateKey({ armoredKey: readFileSync(file, 'utf8') });
    return passphrase === '-' ? key : openpgp.decryptKey({ privateKey: key, passphrase });
}

async function publicKey(file) {
    return openpgp.readKey({ armoredKey: readFileSync(file, 'utf8') });
}

class Refused extends Error {}

const commands = {
    async generate(kind, name, email, passphrase, privateOut, publicOut) {
        const type = { legacy: { type: 'ecc', curve: 'curve25519Legacy' }, rfc9580: { type: 'curve25519' } }[kind];
        if (!type)
            throw new Error(`unknown key kind ${kind}`);
        const { privateKey: priv, publicKey: pub } = await openpgp.generateKey({
            ...type,
            userIDs: [{ name, email }],
            passphrase: passphrase === '-' ? undefined : passphrase,
            format: 'armored',
        });
        writeFileSync(privateOut, priv);
        writeFileSync(publicOut, pub);
        const key = await openpgp.readKey({ armoredKey: pub });
        console.log(key.getFingerprint().toUpperCase(), key.getKeyID().toHex().toUpperCase());
    },

    async encrypt(keyFile, input, output) {
        const message = await openpgp.createMessage({ binary: new Uint8Array(readFileSync(input)) });
        const armored = await openpgp.encrypt({ message, encryptionKeys: await publicKey(keyFile) });
        writeFileSync(output, armored);
    },

    async 'encrypt-signed'(keyFile, signatureFile, input, output) {
        const message = await openpgp.createMessage({ binary: new Uint8Array(readFileSync(input)) });
        const signature = await openpgp.readSignature({ armoredSignature: readFileSync(signatureFile, 'utf8') });
        const armored = await openpgp.encrypt({ message, signature, encryptionKeys: await publicKey(keyFile) });
        writeFileSync(output, armored);
    },

    async decrypt(keyFile, passphrase, input, output) {
        const message = await openpgp.readMessage({ armoredMessage: readFileSync(input, 'utf8') });
        let data;
        try {
            ({ data } = await openpgp.decrypt({
                message, decryptionKeys: await privateKey(keyFile, passphrase), format: 'binary',
            }));
        } catch (e) {
            throw new Refused(e.message);
        }
        writeFileSync(output, data);
    },

    async sign(keyFile, passphrase, input, output) {
        // createCleartextMessage refuses an empty text; the message class itself takes one.
        const text = readFileSync(input, 'utf8');
        const message = text === '' ? new openpgp.CleartextMessage('') : await openpgp.createCleartextMessage({ text });
        const signed = await openpgp.sign({ message, signingKeys: await privateKey(keyFile, passphrase) });
        writeFileSync(output, signed);
    },

    async keys(input) {
        const text = readFileSync(input);
        const keys = text.toString('latin1').startsWith('-----BEGIN')
            ? await openpgp.readKeys({ armoredKeys: text.toString('utf8') })
            : await openpgp.readKeys({ binaryKeys: new Uint8Array(text) });
        for (const key of keys)
            console.log(key.getFingerprint().toUpperCase());
    },

    async verify(keyFile, input, output) {
        const message = await openpgp.readCleartextMessage({ cleartextMessage: readFileSync(input, 'utf8') });
        const result = await openpgp.verify({ message, verificationKeys: await publicKey(keyFile) });
        writeFileSync(output, result.data);
        if (result.signatures.length === 0)
            throw new Refused('no signature');
        for (const signature of result.signatures) {
            try {
                await signature.verified;
            } catch (e) {
                throw new Refused(e.message);
            }
        }
    },
};

try {
    if (!commands[command])
        throw new Error(`unknown command ${command}`);
    await commands[command](...args);
} catch (e) {
    console.error(e.message);
    process.exit(e instanceof Refused ? 1 : 2);
}
