"""Local SMTP peer for the e-mail sender's tests.

Prints "PORT <n>" once listening on 127.0.0.1, then serves until stdin closes. Every message
received is written to <out>/message-<k>.json: envelope, headers and the decoded MIME parts.

--tls        offer STARTTLS with a throw-away certificate for 127.0.0.1 (written to <out>/ca.pem)
--auth MODE  off | on (user/secret) | reject-first (refuses the first login) | second (only second/other)
--port N     listen on N (a server brought back where an earlier one listened) instead of a free port
"""
import argparse
import base64
import datetime
import email
import email.policy
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def make_certificate(folder):
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
    import ipaddress
    key = ec.generate_private_key(ec.SECP256R1())
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1")])
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=1))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), True)
            .sign(key, hashes.SHA256()))
    cert_file = os.path.join(folder, "ca.pem")
    key_file = os.path.join(folder, "key.pem")
    with open(cert_file, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_file, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert_file, key_file)
    return context


class Authenticator:
    def __init__(self, mode):
        self.mode = mode
        self.calls = 0

    def __call__(self, server, session, envelope, mechanism, auth_data):
        self.calls += 1
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False)
        user, password = auth_data.login.decode(), auth_data.password.decode()
        if self.mode == "reject-first" and self.calls == 1:
            return AuthResult(success=False, handled=False)
        if self.mode == "second":
            return AuthResult(success=(user, password) == ("second", "other"), handled=False)
        return AuthResult(success=(user, password) == ("user", "secret"), handled=False)


class Handler:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        parts = []
        for part in message.walk():
            if part.is_multipart():
                continue
            parts.append({"type": part.get_content_type(), "filename": part.get_filename() or "",
                          "data": base64.b64encode(part.get_payload(decode=True) or b"").decode()})
        summary = {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                   "from": str(message["From"]), "reply_to": str(message["Reply-To"]),
                   "to": str(message["To"]), "subject": str(message["Subject"]),
                   "content_type": message.get_content_type(), "parts": parts,
                   "tls": session.ssl is not None, "authenticated": bool(session.authenticated)}
        path = os.path.join(self.folder, "message-%d.json" % self.count)
        with open(path + ".tmp", "w") as f:
            json.dump(summary, f)
        os.replace(path + ".tmp", path)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--auth", default="off")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    port = args.port
    if not port:
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
    options = {}
    if args.tls:
        options["tls_context"] = make_certificate(args.out)
        options["require_starttls"] = True
    if args.auth != "off":
        options["authenticator"] = Authenticator(args.auth)
        options["auth_require_tls"] = args.tls
    else:
        options["auth_require_tls"] = False
    controller = Controller(Handler(args.out), hostname="127.0.0.1", port=port, **options)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
