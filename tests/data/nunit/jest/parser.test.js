// A second test file: each becomes its own suite in the NUnit output.
describe('Parser', () => {
  test('reads numbers', () => {
    expect(Number('7')).toBe(7);
  });

  test('rejects words', () => {
    expect(Number('seven')).toBe(7);
  });
});
