// SPDX-License-Identifier: GPL-2.0-or-later
// A loopback port for a server that says nothing when it is ready (WebKitWebDriver, nginx): one
// the system has just handed out and taken back. Another process may take it in between, which
// the caller sees as a server that does not start.
import net from 'node:net';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
