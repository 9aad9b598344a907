// The benchmark's peer: a keep-alive HTTP server on 127.0.0.1 that prints its port.
// GET /small answers 16 bytes; GET /big answers 64 MiB.
const http = require('http');
const small = Buffer.from('0123456789abcdef');
const big = Buffer.alloc(64 * 1024 * 1024, 7);
const server = http.createServer((request, response) => {
    const body = request.url === '/big' ? big : small;
    response.writeHead(200, {'Content-Length': body.length, 'Content-Type': 'application/octet-stream'});
    response.end(body);
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
