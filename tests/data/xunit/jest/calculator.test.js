// Tests with every outcome jest-xunit writes: passed, failed, skipped and todo.
describe('Calculator', () => {
  test('adds', () => { expect(1 + 1).toBe(2); });
  test('subtracts wrongly', () => { expect(3 - 1).toBe(1); });
  test.skip('divides later', () => {});
  test.todo('multiplies');
  describe('with memory', () => {
    test('recalls', () => { expect(true).toBeTruthy(); });
  });
});
