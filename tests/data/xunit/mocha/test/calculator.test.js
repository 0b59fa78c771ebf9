// Tests with every outcome mocha-xunit-reporter writes: passed, failed, pending and an error.
const assert = require('assert');

describe('Calculator', function () {
  it('adds', function () { assert.strictEqual(1 + 1, 2); });
  it('subtracts wrongly', function () { assert.strictEqual(3 - 1, 1, 'three minus one'); });
  it.skip('divides later', function () {});
  describe('with memory', function () {
    it('recalls', function () { assert.ok(true); });
    it('throws', function () { throw new TypeError('memory is gone'); });
  });
});

describe('Printer', function () {
  it('prints', function () { console.log('printed'); });
});
