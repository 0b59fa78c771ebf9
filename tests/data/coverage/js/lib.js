// A small module measured by c8 (V8 coverage through the istanbul reporters).
function grade(score) {
  if (score >= 90) {
    return 'A';
  } else if (score >= 50) {
    return 'B';
  }
  return 'C';
}

function never(x) {
  return x ? 1 : 2;
}

module.exports = { grade, never };
