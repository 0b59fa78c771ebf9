// Small mocha specs whose JUnit output is checked in (see ../../regenerate.sh).
const assert = require('assert');

describe('Calculator', function () {
  it('adds', function () {
    assert.strictEqual(1 + 1, 2);
  });

  it('subtracts wrongly', function () {
    assert.strictEqual(3 - 1, 1);
  });

  it.skip('divides some day', function () {});

  describe('memory', function () {
    it('throws', function () {
      throw new TypeError('memory is empty');
    });
  });
});
