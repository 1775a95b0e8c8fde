#!/usr/bin/python3
"""Independent implementation of the AES stream layout, the packed memory image text and the
pass-phrase digest, used by the tests to check our code against a second reading of the formats.

  crypto_peer.py aes-encrypt PASS      stdin plaintext      -> stdout encrypted stream
  crypto_peer.py aes-decrypt PASS      stdin encrypted      -> stdout plaintext (exit 2 when rejected)
  crypto_peer.py unpack-image KEY      stdin packed text    -> stdout image (exit 2 when rejected)
  crypto_peer.py zlib-compress         stdin data           -> stdout zlib stream (level 3, window 15, memory 9)
  crypto_peer.py pass-digest SALTHEX   stdin phrase (cp1252) -> stdout digest as hex
Pass phrases and keys are given in hexadecimal.
"""
import base64
import hashlib
import hmac
import os
import struct
import sys
import zlib

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC


def strength(passphrase):
    n = len(passphrase)
    if n > 128:
        raise SystemExit("pass phrase too long")
    key_length = 16 if n < 32 else 24 if n < 48 else 32
    return key_length, key_length // 2


def derive(passphrase, salt, key_length):
    material = PBKDF2HMAC(hashes.SHA1(), 2 * key_length + 2, salt, 1000).derive(passphrase)
    return material[:key_length], material[key_length:2 * key_length], material[2 * key_length:]


def keystream_xor(key, data):
    blocks = (len(data) + 15) // 16
    counters = b"".join(struct.pack("<Q", i + 1) + bytes(8) for i in range(blocks))
    stream = Cipher(algorithms.AES(key), modes.ECB()).encryptor().update(counters)
    return bytes(a ^ b for a, b in zip(data, stream))


def encrypt(passphrase, plain):
    key_length, salt_length = strength(passphrase)
    salt = os.urandom(salt_length)
    aes_key, mac_key, check = derive(passphrase, salt, key_length)
    cipher = keystream_xor(aes_key, plain)
    code = hmac.new(mac_key, cipher, hashlib.sha1).digest()[:10]
    return salt + check + cipher + code


def decrypt(passphrase, stream):
    key_length, salt_length = strength(passphrase)
    if len(stream) < salt_length + 12:
        return None
    salt, check, cipher, code = (stream[:salt_length], stream[salt_length:salt_length + 2],
                                 stream[salt_length + 2:-10], stream[-10:])
    aes_key, mac_key, expected_check = derive(passphrase, salt, key_length)
    if check != expected_check:
        return None
    if not hmac.compare_digest(code, hmac.new(mac_key, cipher, hashlib.sha1).digest()[:10]):
        return None
    return keystream_xor(aes_key, cipher)


def unpack_image(key, text):
    encrypted = base64.b64decode(b"".join(text.split()), validate=True)
    compressed = decrypt(key, encrypted)
    if compressed is None or compressed[:2] != b"\x78\x5e":
        return None
    return zlib.decompress(compressed)


def zlib_compress(data):
    compressor = zlib.compressobj(3, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    return compressor.compress(data) + compressor.flush()


def pass_digest(salt, phrase_text):
    phrase = phrase_text.encode("cp1252")
    sanitised = "".join(c for c in phrase_text.strip("".join(map(chr, range(33)))) if ord(c) >= 32)
    digest = hashlib.sha256(sanitised.encode("cp1252") + salt).digest()
    for _ in range(10000):
        digest = hashlib.sha256(digest + phrase).digest()
    return digest


def main():
    command, args = sys.argv[1], sys.argv[2:]
    data = sys.stdin.buffer.read()
    if command == "aes-encrypt":
        result = encrypt(bytes.fromhex(args[0]), data)
    elif command == "aes-decrypt":
        result = decrypt(bytes.fromhex(args[0]), data)
    elif command == "unpack-image":
        result = unpack_image(bytes.fromhex(args[0]), data)
    elif command == "zlib-compress":
        result = zlib_compress(data)
    elif command == "pass-digest":
        result = pass_digest(bytes.fromhex(args[0]), data.decode("cp1252")).hex().upper().encode()
    else:
        raise SystemExit("unknown command " + command)
    if result is None:
        sys.exit(2)
    sys.stdout.buffer.write(result)


if __name__ == "__main__":
    main()
