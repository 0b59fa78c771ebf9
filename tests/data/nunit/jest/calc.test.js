// Small jest tests whose NUnit output is checked in (see ../regenerate.sh).
describe('Calculator', () => {
  test('adds', () => {
    expect(1 + 1).toBe(2);
  });

  test('subtracts wrongly', () => {
    expect(3 - 1).toBe(1);
  });

  test.skip('divides some day', () => {});

  test.todo('multiplies');

  describe('memory', () => {
    test('throws', () => {
      throw new TypeError('memory is empty');
    });
  });
});

test('stands alone', () => {
  expect([1, 2]).toHaveLength(2);
});
