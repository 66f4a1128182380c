"""A scripted SMTP server for the mail sender's tests, on 127.0.0.1 only.

usage: smtpserver.py MODE RECORD [CERT KEY] [implicit]
Prints the port it listens on, serves one session, writes what it received
(commands, then the message after a line "--DATA--") to RECORD and exits.
It gives up after 20 seconds without a client.
"""
import socket
import ssl
import sys

mode, record = sys.argv[1], sys.argv[2]
cert = sys.argv[3] if len(sys.argv) > 4 else None
key = sys.argv[4] if len(sys.argv) > 4 else None
implicit = len(sys.argv) > 5 and sys.argv[5] == "implicit"

context = None
if cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(20)
print(listener.getsockname()[1], flush=True)

log = []
message = b""
try:
    conn, _ = listener.accept()
except socket.timeout:
    sys.exit(1)
conn.settimeout(20)
if implicit:
    try:
        conn = context.wrap_socket(conn, server_side=True)
    except (ssl.SSLError, OSError):
        open(record, "w").write("TLS handshake failed\n")
        sys.exit(0)
reader = conn.makefile("rb")
secure = implicit


def send(line):
    conn.sendall(line.encode() + b"\r\n")


def readline():
    data = reader.readline()
    if not data:
        raise EOFError
    return data.rstrip(b"\r\n").decode("utf-8", "replace")


try:
    if mode == "badgreeting":
        send("554 no service here")
        readline()
        raise EOFError
    send("220 test ESMTP")
    rcpt_ok = 0
    while True:
        line = readline()
        verb = line.split(" ")[0].upper()
        log.append(line if not verb == "AUTH" else "AUTH " + line.split(" ")[1])
        if verb == "EHLO":
            lines = ["250-test"]
            if context and not secure:
                lines.append("250-STARTTLS")
            lines.append("250-AUTH FOOBAR" if mode == "noauthmech" else "250-AUTH PLAIN LOGIN")
            lines.append("250 8BITMIME")
            for i, l in enumerate(lines):
                send(l if i < len(lines) - 1 else l.replace("250-", "250 "))
        elif verb == "STARTTLS":
            send("220 go ahead")
            conn = context.wrap_socket(conn, server_side=True)
            reader = conn.makefile("rb")
            secure = True
        elif verb == "AUTH":
            parts = line.split(" ")
            if parts[1].upper() == "PLAIN" and len(parts) < 3:
                send("334 ")
                log.append("(credentials)")
                readline()
            elif parts[1].upper() == "LOGIN":
                send("334 VXNlcm5hbWU6")
                readline()
                send("334 UGFzc3dvcmQ6")
                readline()
            send("535 bad credentials" if mode == "authfail" else "235 ok")
        elif verb == "MAIL":
            if mode == "disconnect":
                raise EOFError
            send("550 sender refused" if mode == "sender" else "250 ok")
        elif verb == "RCPT":
            refuse = mode == "rcpt" or (mode == "somercpt" and rcpt_ok == 0 and "refused" in line)
            if refuse:
                send("550 no such user")
            else:
                rcpt_ok += 1
                send("250 ok")
        elif verb == "DATA":
            send("354 go on")
            body = []
            while True:
                data = reader.readline()
                if not data or data in (b".\r\n", b".\n"):
                    break
                body.append(data[1:] if data.startswith(b"..") else data)
            message = b"".join(body)
            send("554 rejected" if mode == "rejectdata" else "250 queued")
        elif verb == "QUIT":
            send("221 bye")
            break
        else:
            send("250 ok")
except (EOFError, OSError, ssl.SSLError):
    pass
with open(record, "wb") as f:
    f.write(("\n".join(log) + "\n--DATA--\n").encode())
    f.write(message)
