#!/usr/bin/python3
"""Reads and writes entries of the encrypted secret file independently of the program, for its tests.

An entry text is base64 (standard alphabet, padded) of nonce (12 bytes) || AES-256-GCM ciphertext || tag (16 bytes),
without associated data, under the 32 raw bytes of secret.key.

    secret_entry.py seal KEY_FILE NONCE_HEX PLAINTEXT_HEX   prints the entry text
    secret_entry.py open KEY_FILE ENTRY_TEXT                prints the plaintext as hex
"""
import base64
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM


def main(arguments):
    action, key_file, first = arguments[0], arguments[1], arguments[2]
    with open(key_file, 'rb') as stream:
        key = stream.read()
    cipher = AESGCM(key)
    if action == 'seal':
        nonce = bytes.fromhex(first)
        sealed = cipher.encrypt(nonce, bytes.fromhex(arguments[3]), None)
        print(base64.b64encode(nonce + sealed).decode('ascii'))
    elif action == 'open':
        entry = base64.b64decode(first, validate=True)
        print(cipher.decrypt(entry[:12], entry[12:], None).hex())
    else:
        raise SystemExit(f'unknown action {action}')


if __name__ == '__main__':
    main(sys.argv[1:])
