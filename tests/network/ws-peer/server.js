// The peers of the WebSocket tests and benchmark, on ephemeral loopback ports:
//  - a ws@8 echo server (plain, and over TLS when --cert and --key are given) whose
//    handleProtocols picks "chat", recording per path what each connection did;
//  - a scripted raw peer (node's net) that answers the upgrade and then misbehaves as the
//    path /case/<name> says.
// Prints one JSON line with the ports once listening; ends when its standard input closes.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const https = require('https');
const net = require('net');
const { WebSocketServer } = require('ws');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};

const records = new Map();
const recordOf = (tag) => {
  if (!records.has(tag)) records.set(tag, { connections: 0, protocols: [], messages: [], closes: [] });
  return records.get(tag);
};

function control(req, res) {
  const match = /^\/log(\/.*)$/.exec(req.url);
  if (!match) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(records.get(match[1]) || null));
}

function serveWebSockets(server) {
  const wss = new WebSocketServer({
    server,
    maxPayload: 256 * 1024 * 1024,
    handleProtocols: (protocols) => (protocols.has('chat') ? 'chat' : false),
  });
  wss.on('connection', (ws, req) => {
    const path = req.url;
    const record = recordOf(path);
    record.connections++;
    const offered = req.headers['sec-websocket-protocol'];
    record.protocols = offered ? offered.split(',').map((p) => p.trim()) : [];
    ws.on('message', (data, isBinary) => {
      record.messages.push({ binary: isBinary, hex: Buffer.from(data).toString('hex') });
      if (path.startsWith('/echo')) ws.send(data, { binary: isBinary });
    });
    ws.on('close', (code, reason) => record.closes.push({ code, reason: reason.toString() }));
    if (path.startsWith('/server-closes')) ws.close(1000, 'done');
    if (path.startsWith('/send-nul')) ws.send('a\u0000b');
    if (path.startsWith('/send-bad-utf8')) {
      ws.send(Buffer.from([0x61, 0xc3, 0x28]), { binary: false });
      ws.send('after');
    }
  });
}

// ---- the scripted raw peer ----

const acceptOf = (key) => crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
const upgrade = (key, extra = '') =>
  'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
  `Sec-WebSocket-Accept: ${acceptOf(key)}\r\n${extra}\r\n`;
const bytes = (...list) => Buffer.from(list.flat());
const length64 = (n) => {
  const b = Buffer.alloc(8);
  b.writeBigUInt64BE(BigInt(n));
  return [...b];
};

// What the raw peer sends after an accepted upgrade, per case.
const frameCases = {
  'masked-frame': bytes(0x81, 0x81, 1, 2, 3, 4, 0x60),
  'reserved-bits': bytes(0xc1, 0x01, 0x61),
  'reserved-opcode': bytes(0x83, 0x00),
  'reserved-control-opcode': bytes(0x8b, 0x00),
  'fragmented-ping': bytes(0x09, 0x00),
  'long-ping': Buffer.concat([bytes(0x89, 0x7e, 0x00, 0x7e), Buffer.alloc(126)]),
  'length-top-bit': bytes(0x82, 0x7f, 0x80, 0, 0, 0, 0, 0, 0, 1),
  'frame-above-bound': bytes(0x82, 0x7f, length64(200 * 1024 * 1024)),
  // Each fragment is within a bound of 1.5 MiB, the two together are not.
  'fragments-above-bound': Buffer.concat([
    bytes(0x02, 0x7f, length64(1024 * 1024)), Buffer.alloc(1024 * 1024),
    bytes(0x80, 0x7f, length64(1024 * 1024)), Buffer.alloc(1024 * 1024),
  ]),
  'continuation-first': bytes(0x80, 0x01, 0x61),
  'message-inside-message': bytes(0x01, 0x01, 0x61, 0x81, 0x01, 0x62),
  'close-one-byte': bytes(0x88, 0x01, 0x03),
  'close-reserved-code': bytes(0x88, 0x02, 0x03, 0xed),
  'close-code-below-1000': bytes(0x88, 0x02, 0x00, 0x10),
  'close-reason-not-utf8': bytes(0x88, 0x04, 0x03, 0xe8, 0xc3, 0x28),
};
const handshakeCases = {
  'status-200': () => 'HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n',
  'bad-accept': () =>
    'HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n' +
    'Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n',
  'no-upgrade-header': (key) => `HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: ${acceptOf(key)}\r\n\r\n`,
  'protocol-not-asked': (key) => upgrade(key, 'Sec-WebSocket-Protocol: other\r\n'),
  'extension-not-offered': (key) => upgrade(key, 'Sec-WebSocket-Extensions: permessage-deflate\r\n'),
  'endless-head': (key) => upgrade(key, `X-Filler: ${'x'.repeat(32 * 1024)}\r\n`).replace(/\r\n\r\n$/, '\r\n'),
  'closes-during-handshake': () => null,
  'stalls': () => undefined,
};

// Cases that keep going after the upgrade, each bounded in bytes and seconds and ended
// early by the client's close.
const frameHead = (opcode, length) =>
  length < 126 ? bytes(0x80 | opcode, length) : length < 65536 ? bytes(0x80 | opcode, 126, length >> 8, length & 255)
    : bytes(0x80 | opcode, 127, length64(length));
const kFloodBytes = 2 * 1024 * 1024 * 1024;
const kFloodSeconds = 30;

// Writes frames from next() as fast as the socket takes them, until next() gives null,
// the bounds are reached or the socket ends; then done(). A flood without end is bounded
// in seconds too; one that next() ends by itself passes Infinity, so that how much it
// sends does not depend on how fast a loaded machine lets the client read.
function pour(socket, next, done = () => {}, seconds = kFloodSeconds) {
  const deadline = Date.now() + seconds * 1000;
  let sent = 0;
  let ended = false;
  socket.on('close', () => { ended = true; });
  const go = () => {
    while (!ended && sent < kFloodBytes && Date.now() < deadline) {
      const frame = next();
      if (frame === null) break;
      sent += frame.length;
      if (!socket.write(frame)) return socket.once('drain', go);
    }
    if (!ended) done();
  };
  go();
}

// The client's masked frames of one opcode, unmasked, as they arrive.
function clientFrames(socket, opcode, onFrame) {
  let pending = Buffer.alloc(0);
  socket.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (;;) {
      if (pending.length < 2) return;
      let length = pending[1] & 0x7f;
      let at = 2;
      if (length === 126) { if (pending.length < 4) return; length = pending.readUInt16BE(2); at = 4; }
      if (length === 127) { if (pending.length < 10) return; length = Number(pending.readBigUInt64BE(2)); at = 10; }
      if (pending.length < at + 4 + length) return;
      const mask = pending.subarray(at, at + 4);
      const payload = Buffer.from(pending.subarray(at + 4, at + 4 + length));
      for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i & 3];
      const frameOpcode = pending[0] & 0x0f;
      pending = pending.subarray(at + 4 + length);
      if (frameOpcode === opcode) onFrame(payload);
    }
  });
}

const textFrame = (text) => Buffer.concat([frameHead(0x1, Buffer.byteLength(text)), Buffer.from(text)]);
const kFloodMessage = textFrame('m'.repeat(60 * 1024));
const kPings = 200000;
const pingFrame = (n) => {
  const payload = Buffer.alloc(125, 0x70);
  payload.write(String(n).padStart(8, '0'));
  return Buffer.concat([frameHead(0x9, payload.length), payload]);
};

const streamCases = {
  // 60 KB text messages as fast as the socket takes them.
  'text-flood': (socket) => pour(socket, () => kFloodMessage),
  // Upgrades and then reads nothing, whatever the client sends.
  'never-reads': (socket) => socket.pause(),
  // Pings as fast as the socket takes them while reading nothing, all of them however
  // long the client takes to read them (26 MB); then reads again, and once the answer to
  // the last ping is in, tells the client in a text message how many pongs came and which
  // ping the last one answered.
  'ping-flood': (socket) => {
    socket.pause();
    let count = 0;
    let pongs = 0;
    let last = '';
    pour(socket, () => (count < kPings ? pingFrame(count++) : null), () => {
      socket.write(Buffer.concat([frameHead(0x9, 4), Buffer.from('last')]));
      clientFrames(socket, 0xa, (payload) => {
        pongs++;
        last = payload.toString().slice(0, 8);
        if (last === 'last') socket.write(textFrame(`pongs=${pongs} sent=${count}`));
      });
      socket.resume();
    }, Infinity);
  },
};

function serveRaw(socket) {
  let head = '';
  socket.on('error', () => {});
  socket.on('data', function onData(chunk) {
    head += chunk.toString('latin1');
    const end = head.indexOf('\r\n\r\n');
    if (end < 0) return;
    socket.removeListener('data', onData);
    socket.on('data', () => {});
    const name = (/^GET \/case\/([^ ]+) /.exec(head) || [])[1];
    const key = (/sec-websocket-key: *([^\r]+)/i.exec(head) || [])[1] || '';
    if (name in frameCases) {
      socket.write(upgrade(key));
      socket.write(frameCases[name]);
      return;
    }
    if (name in streamCases) {
      socket.write(upgrade(key));
      streamCases[name](socket);
      return;
    }
    const answer = name in handshakeCases ? handshakeCases[name](key) : null;
    if (answer === undefined) return;  // stalls: says nothing, keeps the socket
    if (answer === null) {
      socket.destroy();
      return;
    }
    socket.write(answer);
  });
}

// ---- start ----

const plain = http.createServer(control);
serveWebSockets(plain);
const raw = net.createServer(serveRaw);
const listening = [new Promise((r) => plain.listen(0, '127.0.0.1', r)), new Promise((r) => raw.listen(0, '127.0.0.1', r))];
let secure = null;
if (option('--cert') && option('--key')) {
  secure = https.createServer({ cert: fs.readFileSync(option('--cert')), key: fs.readFileSync(option('--key')) }, control);
  serveWebSockets(secure);
  listening.push(new Promise((r) => secure.listen(0, '127.0.0.1', r)));
}
Promise.all(listening).then(() => {
  const ports = { ws: plain.address().port, raw: raw.address().port, wss: secure ? secure.address().port : 0 };
  process.stdout.write(JSON.stringify(ports) + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
