"""An FTP server for tests that takes file names as raw bytes, and misbehaves on purpose when asked.

usage: ftp_fault_server.py PORT USER PASSWORD ROOT MODE
Names on the wire are the names' bytes on disk, whatever their encoding (a Japanese reader names its files in
CP932). MODE:
  normal         behaves
  drop           RETR sends the first bytes of the file, then closes the control and data connections
  stall          RETR sends the first bytes of the file, then sends nothing more (for a while)
  norename       refuses RNFR, as a reader without rename does
  dele-no-reply  DELE deletes the file, then closes the connection without a reply
  gone-after-dele DELE deletes the file and replies, then the server ends
"""
import asynchat  # pyftpdlib 1.5 is built on it
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class HalfFileProducer:
    """Hands out the first bytes of the file once, then misbehaves."""

    def __init__(self, handler, fd, mode):
        self.handler = handler
        self.fd = fd
        self.file = fd  # pyftpdlib reads the transfer offset from it
        self.type = "i"
        self.mode = mode
        self.sent = False

    def more(self):
        if not self.sent:
            self.sent = True
            data = self.fd.read()
            return data[: max(1, len(data) // 2)]
        if self.mode == "stall":
            time.sleep(60)
        self.fd.close()
        self.handler.close()
        return b""


class FaultyHandler(FTPHandler):
    fault_mode = "normal"
    use_sendfile = False  # sendfile would send the whole file past the producer
    # Undecodable bytes become lone surrogates and go back to the disk (and the wire) as the same bytes.
    unicode_errors = "surrogateescape"

    def push(self, s):
        asynchat.async_chat.push(self, s.encode("utf8", "surrogateescape"))

    def ftp_RETR(self, file):
        if self.fault_mode not in ("drop", "stall"):
            return FTPHandler.ftp_RETR(self, file)
        try:
            fd = self.run_as_current_user(self.fs.open, file, "rb")
        except OSError as err:
            self.respond("550 %s." % err)
            return None
        producer = HalfFileProducer(self, fd, self.fault_mode)
        self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
        return file

    def ftp_RNFR(self, path):
        if self.fault_mode == "norename":
            self.respond("502 Command not implemented.")
            return None
        return FTPHandler.ftp_RNFR(self, path)

    def ftp_DELE(self, path):
        if self.fault_mode == "dele-no-reply":
            self.run_as_current_user(self.fs.remove, path)
            self.close()
            return None
        result = FTPHandler.ftp_DELE(self, path)
        if self.fault_mode == "gone-after-dele":
            self.ioloop.call_later(0, lambda: os._exit(0))
        return result


def main():
    port, user, password, root, mode = sys.argv[1:6]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    FaultyHandler.authorizer = authorizer
    FaultyHandler.fault_mode = mode
    server = FTPServer(("127.0.0.1", int(port)), FaultyHandler)
    server.serve_forever()


if __name__ == "__main__":
    main()
