"""An FTP server for tests that misbehaves on purpose during RETR.

usage: ftp_fault_server.py PORT USER PASSWORD ROOT MODE
  drop   send the first bytes of the file, then close the control and data connections
  stall  send the first bytes of the file, then send nothing more (for a while)
"""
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
    fault_mode = "drop"
    use_sendfile = False  # sendfile would send the whole file past the producer

    def ftp_RETR(self, file):
        try:
            fd = self.run_as_current_user(self.fs.open, file, "rb")
        except OSError as err:
            self.respond("550 %s." % err)
            return None
        producer = HalfFileProducer(self, fd, self.fault_mode)
        self.push_dtp_data(producer, isproducer=True, file=fd, cmd="RETR")
        return file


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
