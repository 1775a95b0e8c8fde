"""Local SMTP peer that takes its time to accept each message, so a sending thread is still at
work when the program closes.

Prints "PORT <n>" once listening on 127.0.0.1, then serves until stdin closes. Every message is
accepted after --delay seconds and its subject written to <out>/message-<k>.txt.
"""
import argparse
import asyncio
import email
import email.policy
import os
import socket
import sys

from aiosmtpd.controller import Controller


class Handler:
    def __init__(self, folder, delay):
        self.folder = folder
        self.delay = delay
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        await asyncio.sleep(self.delay)
        self.count += 1
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        path = os.path.join(self.folder, "message-%d.txt" % self.count)
        with open(path + ".tmp", "w") as f:
            f.write(str(message["Subject"]))
        os.replace(path + ".tmp", path)
        return "250 Message accepted"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--delay", type=float, default=0.0)
    args = parser.parse_args()
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    controller = Controller(Handler(args.out, args.delay), hostname="127.0.0.1", port=port,
                            auth_require_tls=False)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
