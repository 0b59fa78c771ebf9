// A tiny HTTP server with the slips eslint looks for.
const http = require("http");
const { greet } = require('./lib/greet');

var port = 8080;
let unusedCounter = 0;

const server = http.createServer((req, res) => {
  if (req.url == '/hello') {
    res.end(greet(req.headers['x-name']))
  } else {
    res.statusCode = 404;
    res.end('not found');
  }
});

server.listen(port);
