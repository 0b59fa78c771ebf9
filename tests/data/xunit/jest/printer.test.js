test('prints', () => { console.log('printed'); });
