// Small mocha specs whose TRX output is checked in (see ../../regenerate.sh).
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

    it('logs & recalls <values>', function () {
      console.log('recalled 42');
    });
  });
});

describe('Parser', function () {
  it('reads numbers', function () {
    assert.strictEqual(Number('7'), 7);
  });
});
