#!/usr/bin/python3
"""Prints an RS256-signed JWT (compact form) such as an OAuth 2 server gives, for tests against the broker.

    make_jwt.py KEY_FILE [--kid ID] [--audience AUD] [--scope SCOPE] [--subject SUB] [--expires-in SECONDS]
    make_jwt.py --fresh-key [...]

KEY_FILE is a PEM RSA private key (the test peer's VELMORA_OAUTH_SIGNING_KEY). --fresh-key signs with a
key made on the spot instead, one no broker trusts. A negative --expires-in gives a token that has expired.
"""
import argparse
import base64
import json
import sys
import time
import uuid

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

ADMINISTRATOR_SCOPE = 'rabbitmq.tag:administrator rabbitmq.configure:*/* rabbitmq.read:*/* rabbitmq.write:*/*'


def base64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b'=').decode('ascii')


def segment(value):
    return base64url(json.dumps(value, separators=(',', ':')).encode('utf-8'))


def main(arguments):
    parser = argparse.ArgumentParser()
    parser.add_argument('key_file', nargs='?')
    parser.add_argument('--fresh-key', action='store_true')
    parser.add_argument('--kid', default='velmora-test')
    parser.add_argument('--audience', default='rabbitmq')
    parser.add_argument('--scope', default=ADMINISTRATOR_SCOPE)
    parser.add_argument('--subject', default='velmora-oauth')
    parser.add_argument('--expires-in', type=int, default=3600)
    options = parser.parse_args(arguments)
    if options.fresh_key:
        key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
    elif options.key_file:
        with open(options.key_file, 'rb') as stream:
            key = serialization.load_pem_private_key(stream.read(), password=None)
    else:
        parser.error('give KEY_FILE or --fresh-key')

    now = int(time.time())
    header = {'alg': 'RS256', 'typ': 'JWT', 'kid': options.kid}
    claims = {
        'jti': str(uuid.uuid4()),
        'sub': options.subject,
        'client_id': options.subject,
        'aud': [options.audience],
        'scope': options.scope.split(),
        'iat': now,
        'exp': now + options.expires_in,
    }
    signing_input = f'{segment(header)}.{segment(claims)}'
    signature = key.sign(signing_input.encode('ascii'), padding.PKCS1v15(), hashes.SHA256())
    print(f'{signing_input}.{base64url(signature)}')


if __name__ == '__main__':
    main(sys.argv[1:])
