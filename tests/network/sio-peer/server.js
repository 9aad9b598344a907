// The peers of the Socket.IO tests, on ephemeral loopback ports:
//  - socket.io 1.7.4 and 0.9.19, each answering "chat" on "/", "/room" and "/other"
//    with "echo" and the same data, and recording every frame the client sent;
//  - a scripted peer (node's http and ws) that sends what real servers will not, as the
//    mode set through GET /mode/<name> says.
// GET /frames on any port gives that server's record (and clears it) as JSON.
// Prints one JSON line with the ports once listening; ends when its standard input closes.
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const { WebSocketServer } = require('ws');

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};

// Frames per server, in arrival order.
const records = { v1: [], v09: [], scripted: [] };

// Answers GET /frames and GET /mode/<name>; false for any other request.
function control(name, req, res) {
  if (req.url === '/frames') {
    const body = JSON.stringify(records[name]);
    res.writeHead(200, { 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) });
    res.end(body);
    records[name] = [];
    return true;
  }
  const mode = /^\/mode\/(.*)$/.exec(req.url);
  if (mode && name === 'scripted') {
    scriptedMode = mode[1];
    res.writeHead(200).end('ok');
    return true;
  }
  return false;
}

// A server whose own request handlers come after the control ones.
function controlled(name, server) {
  const handlers = server.listeners('request');
  server.removeAllListeners('request');
  server.on('request', (req, res) => {
    if (control(name, req, res)) return;
    for (const handler of handlers) handler.call(server, req, res);
  });
}

function echoOn(namespace) {
  namespace.on('connection', (socket) => {
    socket.on('chat', (data) => socket.emit('echo', data));
    socket.on('message', (data) => socket.send(data));
  });
}

function startV1(server) {
  const Transport = require('engine.io/lib/transport');
  const onData = Transport.prototype.onData;
  Transport.prototype.onData = function (data) {
    records.v1.push(String(data));
    return onData.call(this, data);
  };
  const io = require('socket.io-1')(server);
  controlled('v1', server);
  for (const path of ['/', '/room', '/other']) echoOn(io.of(path));
}

function startV09(server) {
  const parser = require('socket.io-09/lib/parser');
  const decodePacket = parser.decodePacket;
  parser.decodePacket = function (data) {
    records.v09.push(String(data));
    return decodePacket.call(this, data);
  };
  const io = require('socket.io-09').listen(server, { log: false });
  controlled('v09', server);
  for (const path of ['', '/room', '/other']) echoOn(io.of(path));
}

// The scripted peer's handshake answers and what it sends once the transport opens.
let scriptedMode = 'v1';
const v1Answer = (pingInterval) =>
  JSON.stringify({ sid: 'scripted', upgrades: ['websocket'], pingInterval, pingTimeout: 60000 });
const scriptedHandshakes = {
  v1: () => [200, '97:0' + v1Answer(25000)],
  'heartbeat-0': () => [200, '97:0' + v1Answer(0)],
  'status-404': () => [404, 'nothing here'],
  'sid-to-escape': () => [200, '97:0' + JSON.stringify({ sid: 'a/b?c&d e', upgrades: [], pingInterval: 25000 })],
  'v09-heartbeat-0': () => [200, 'scripted:0:25:websocket'],
  v09: () => [200, 'scripted:60:25:websocket'],
  'handshake-not-json': () => [200, '97:0{sid: scripted, upgrades: [websocket]}'],
  // 300 MiB of answer, as fast as the socket takes it, without a length ahead.
  'handshake-300-mib': () => [200, (res) => {
    const chunk = Buffer.alloc(1024 * 1024, 0x61);
    let left = 300;
    const deadline = Date.now() + 30000;
    const go = () => {
      while (left > 0 && !res.destroyed && Date.now() < deadline) {
        left--;
        if (!res.write(chunk)) return res.once('drain', go);
      }
      res.end();
    };
    res.on('close', () => { left = 0; });
    go();
  }],
};
// Event frames of 60 KB as fast as the transport takes them, bounded in bytes and seconds,
// until the client goes away.
function flood(ws) {
  // The default endpoint is confirmed first, so that the client may leave it.
  ws.send('40');
  const frame = '42["flood","' + 'f'.repeat(60 * 1024) + '"]';
  let left = Math.floor((2 * 1024 * 1024 * 1024) / frame.length);
  const deadline = Date.now() + 30000;
  const go = () => {
    while (left > 0 && ws.readyState === ws.OPEN && Date.now() < deadline) {
      left--;
      ws.send(frame);
      if (ws.bufferedAmount > 4 * 1024 * 1024) return setTimeout(go, 1);
    }
  };
  go();
}
// Sent once the transport opens, or, for the modes in triggered, once the client emits "go".
const triggered = new Set(['disconnect-room', 'v09-disconnect-room', 'event-without-client']);
const scriptedSends = {
  probes: ['2probe', '3probe'],
  'disconnect-room': ['40/room', '40/other', '41/room', '42/other,["after","x"]'],
  'v09-disconnect-room': ['1::/room', '1::/other', '0::/room', '5::/other:{"name":"after","args":["x"]}'],
  'event-without-client': ['42/nobody,["lost","x"]', '42/room,["found","y"]'],
};

function startScripted(server) {
  server.on('request', (req, res) => {
    if (control('scripted', req, res)) return;
    records.scripted.push('GET ' + req.url);
    const fallback = scriptedMode.startsWith('v09') ? scriptedHandshakes.v09 : scriptedHandshakes.v1;
    const answer = (scriptedHandshakes[scriptedMode] || fallback)();
    res.writeHead(answer[0], { 'Content-Type': 'text/plain' });
    if (typeof answer[1] === 'function') return answer[1](res);
    res.end(answer[1]);
  });
  const wss = new WebSocketServer({ server });
  wss.on('connection', (ws, req) => {
    records.scripted.push('OPEN ' + req.url);
    const mode = scriptedMode;
    const sendAll = () => {
      for (const frame of scriptedSends[mode] || []) ws.send(frame);
    };
    ws.on('message', (data) => {
      const text = String(data);
      records.scripted.push(text);
      if (triggered.has(mode) && /"go"/.test(text)) sendAll();
    });
    ws.on('close', () => records.scripted.push('CLOSE'));
    if (!triggered.has(mode)) sendAll();
    if (mode === 'event-flood') flood(ws);
  });
}

const servers = { v1: http.createServer(), v09: http.createServer(), scripted: http.createServer() };
const cert = option('--cert');
const key = option('--key');
if (cert && key) servers.v1s = https.createServer({ cert: fs.readFileSync(cert), key: fs.readFileSync(key) });
startV1(servers.v1);
if (servers.v1s) {
  // The secure server shares the 1.x record.
  const io = require('socket.io-1')(servers.v1s);
  controlled('v1', servers.v1s);
  for (const path of ['/', '/room']) echoOn(io.of(path));
}
startV09(servers.v09);
startScripted(servers.scripted);

const names = Object.keys(servers);
Promise.all(names.map((name) => new Promise((r) => servers[name].listen(0, '127.0.0.1', r)))).then(() => {
  const ports = {};
  for (const name of names) ports[name] = servers[name].address().port;
  process.stdout.write(JSON.stringify(ports) + '\n');
});
process.stdin.on('end', () => process.exit(0));
process.stdin.on('error', () => process.exit(0));
process.stdin.resume();
