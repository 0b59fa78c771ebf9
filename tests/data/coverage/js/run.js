const { grade } = require('./lib');
grade(95);
grade(10);
