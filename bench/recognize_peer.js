// The peer of bench/recognize_bench.cpp: JSON lines {"id","text"} from
// standard input, each parsed by the npm package address-parse, JSON lines
// {"id","fields"} out, as `billprint recognize --jsonl` does.
const parser = require('address-parse');
const AddressParse = parser.default || parser;
const out = [];
require('readline').createInterface({input: process.stdin})
    .on('line', (line) => {
      if (!line) return;
      const o = JSON.parse(line);
      const [fields] = AddressParse.parse(o.text);
      out.push(JSON.stringify({id: o.id, fields}));
    })
    .on('close', () => process.stdout.write(out.join('\n') + '\n'));
