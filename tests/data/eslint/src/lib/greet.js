// Greetings, "with" <markup> & commas, in the messages.
function greet(name) {
  let text = 'Hello, ' + (name || "world");
  if (name === undefined) {
    debugger;
  }
  return text + '!';
}

function unused(a, a2) {
  return undefinedThing + a;
}

module.exports = { greet };
