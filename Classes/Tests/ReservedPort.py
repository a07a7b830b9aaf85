"""Loopback ports held for a check's whole run.

A port that was free a moment ago may be taken by any other process once it is
closed (a parallel test's server, or an outgoing connection's ephemeral port).
A socket that stays bound with SO_REUSEADDR but never listens keeps the port
reserved: the kernel refuses every connection to it, gives it to no other
process, and still lets a server of this check (or of a child process) that
also sets SO_REUSEADDR, as Python's HTTP servers do, bind and listen there.
"""

import socket

_held = []  # the reserving sockets, kept open until the process ends


def reserved_port():
    """A port on 127.0.0.1 that refuses connections until this check listens there."""
    holder = socket.socket()
    holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind(("127.0.0.1", 0))
    _held.append(holder)
    return holder.getsockname()[1]
