"""Fixtures for end-to-end tests; the pieces live in harness.py.

    desktop        (module) private Xvfb + openbox + trayer; a harness.Desktop
    demo           (module) the demo web system on a free HTTP port and on the
                   FTP port the client was built for; a harness.Demo
    client_folder  a fresh folder holding a copy of the client; a harness.ClientFolder
    start_client   start_client(folder, *args) -> harness.Client, stopped at the end
"""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Client, ClientFolder, Demo, Desktop  # noqa: E402


def build_ftp_port():
    address = os.environ.get("QARN_FTP_ADDRESS", "127.0.0.1:2121")
    return int(address.rsplit(":", 1)[1])


@pytest.fixture(scope="module")
def desktop(tmp_path_factory):
    d = Desktop(str(tmp_path_factory.mktemp("desktop")))
    try:
        yield d.start()
    finally:
        d.stop()


@pytest.fixture(scope="module")
def demo(tmp_path_factory):
    d = Demo(str(tmp_path_factory.mktemp("demo")), http_port=0, ftp_port=build_ftp_port())
    try:
        yield d.start()
    finally:
        d.stop()


@pytest.fixture
def client_folder(tmp_path):
    return ClientFolder(str(tmp_path / "client"))


@pytest.fixture
def start_client(desktop, request):
    clients = request.node.qarn_clients = []

    def start(folder, *args):
        client = Client(folder, desktop, args)
        clients.append(client)
        return client

    yield start
    for client in clients:
        client.stop()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    # A failed test shows what its clients printed.
    outcome = yield
    report = outcome.get_result()
    if call.when == "call" and report.failed:
        for client in getattr(item, "qarn_clients", []):
            report.sections.append(("client output: " + client.log_path, client.log()[-5000:]))
