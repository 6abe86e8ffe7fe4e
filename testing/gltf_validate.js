// Runs the Khronos glTF validator over one file and prints its report as JSON.
//   node gltf_validate.js VALIDATOR_PACKAGE_DIR FILE
// Exit 0 with the report on standard output; 2 when the validator is not installed; 1 when it
// could not validate the file at all.
'use strict';
const fs = require('fs');
const path = require('path');

const [packageDir, file] = process.argv.slice(2);
if (!packageDir || !file) {
  console.error('usage: node gltf_validate.js VALIDATOR_PACKAGE_DIR FILE');
  process.exit(1);
}
let validator;
try {
  validator = require(path.resolve(packageDir));
} catch (error) {
  console.error(`glTF validator not found in ${packageDir}: run scripts/setup.sh`);
  process.exit(2);
}
validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
  uri: path.basename(file),
  maxIssues: 100,
  externalResourceFunction: () => Promise.reject(new Error('no external resources expected')),
}).then((report) => {
  process.stdout.write(JSON.stringify(report));
}, (error) => {
  console.error(`validation did not run: ${error}`);
  process.exit(1);
});
