#!/usr/bin/env python3
"""Simulation inputs for the simulator benchmark: the same vectors as a
Vorn simulation input (.si) and as a vector file for the Verilog models.

    gen.py counter N DIR   the counter of examples/counter.pld
    gen.py tenout N DIR    tenout.pld: a p22v10 with ten outputs of 8 to 10 terms
    gen.py tenout.pld      writes tenout.pld to standard output
    gen.py counter.v       the Verilog model of a design with its test bench
    gen.py tenout.v          (iverilog -o D.vvp D.v && vvp D.vvp +vec=D.vec +out=D.out)

Writes DIR/<design>.si and DIR/<design>.vec (one line a vector: the input
bits, then the expected output bits). The inputs are drawn from a fixed
seed; the expected values come from the same equations as the design."""
import random
import sys

HEADER = """Name     {name};
Partno   {partno};
Revision 01;
Date     12/16/26;
Designer Vorn;
Company  Vorn;
Assembly {assembly};
Location {location};

"""


def counter(n, rnd):
    """clk, en, clr, oe; count (q3..q0) and carry after the clock."""
    si = [HEADER.format(name="counter", partno="CNT-0001", assembly="Timer board", location="U3").replace("12/16/26", "12/15/26"),
          "order: clk, en, clr, oe, %2, count, %2, carry;\n\nvectors:\n"]
    vec = []
    q = 0
    for i in range(n):
        r = rnd.getrandbits(5)
        clr = 1 if i == 0 or r == 0 else 0          # cleared first, then about one in 32
        en = 0 if (r & 7) == 1 else 1               # held about one in 8
        q = 0 if clr else (q + en) & 15
        carry = 1 if en and q == 15 else 0
        si.append(f'C {en} {clr} 1  "{q:X}"  {"H" if carry else "L"}\n')
        vec.append(f"{en}{clr} {q:04b}{carry}\n")
    return "".join(si), "".join(vec)


# tenout: inputs a0..a9 (pins 2-11) and rst (pin 13); y0..y4 combinational
# (pins 14-18), y5..y9 registered (pins 19-23), cleared by rst at the clock.
NIN, NCOMB, NREG = 10, 5, 5


def tenout_terms():
    """Per output its product terms: lists of (variable, polarity); the
    variables are a0..a9 and the registered outputs y5..y9."""
    rnd = random.Random(51)
    names = [f"a{i}" for i in range(NIN)] + [f"y{NCOMB + i}" for i in range(NREG)]
    rows = [8, 10, 12, 14, 16, 16, 14, 12, 10, 8]   # sum rows of pins 14 to 23
    outputs = []
    for k in range(NCOMB + NREG):
        terms = []
        for _ in range(rnd.randint(8, min(10, rows[k]))):
            chosen = rnd.sample(range(len(names)), rnd.randint(3, 5))
            terms.append([(names[v], rnd.getrandbits(1)) for v in sorted(chosen)])
        outputs.append(terms)
    return outputs


def tenout_pld():
    out = [HEADER.format(name="tenout", partno="TEN-0001", assembly="Bench board", location="U1").replace("Location U1;\n", "Location U1;\nDevice   p22v10;\n"),
           "/* Ten outputs of 8 to 10 product terms: y0..y4 combinational,\n"
           "   y5..y9 registered and cleared by rst at the clock. Written by\n"
           "   scripts/bench-sim/gen.py. */\n\n",
           "PIN 1 = clk;\n"]
    out += [f"PIN {2 + i} = a{i};\n" for i in range(NIN)]
    out.append("PIN 13 = rst;\n")
    out += [f"PIN {14 + i} = y{i};\n" for i in range(NCOMB + NREG)]
    out.append("\n")
    for k, terms in enumerate(tenout_terms()):
        sop = "\n    # ".join(" & ".join(("" if p else "!") + v for v, p in t) for t in terms)
        if k < NCOMB:
            out.append(f"y{k} = {sop};\n")
        else:
            out.append(f"y{k}.d = !rst & ({sop});\n")
    return "".join(out)


def bench(design, signals, inputs, outputs, instance, apply, got, shown):
    """The test bench of a Verilog model: reads DESIGN.vec, applies each
    vector, clocks it, compares and writes one line a vector."""
    return f"""module bench;
    {signals}
    reg [{inputs - 1}:0] in;
    reg [{outputs - 1}:0] expected;
    integer fd, out, n = 0, errors = 0;
    reg [1023:0] vecName, outName;
    {instance}
    initial begin
        if (!$value$plusargs("vec=%s", vecName)) vecName = "{design}.vec";
        if (!$value$plusargs("out=%s", outName)) outName = "{design}.out";
        fd = $fopen(vecName, "r");
        out = $fopen(outName, "w");
        while ($fscanf(fd, "%b %b\\n", in, expected) == 2) begin
            {apply} = in;
            #1 clk = 1;
            #1 n = n + 1;
            if ({got} !== expected) errors = errors + 1;
            $fdisplay(out, {shown});
            clk = 0;
            #1;
        end
        $fclose(out);
        $display("%0d vectors, %0d differences", n, errors);
        $finish;
    end
endmodule
"""


def counter_verilog():
    """The counter of examples/counter.pld as a Verilog model with its test bench."""
    return ("""// The counter of examples/counter.pld as a Verilog model with a test bench
// that reads the vectors of gen.py (counter.vec: "en clr" then the expected
// q3..q0 and carry), clocks each one, compares and writes what it saw.
// Written by gen.py.
module counter(input clk, en, clr, oe, output [3:0] count, output carry);
    reg [3:0] q = 4'b0000;
    wire t1 = en & q[0], t2 = t1 & q[1], t3 = t2 & q[2];
    always @(posedge clk)
        q <= clr ? 4'b0000 : q ^ {t3, t2, t1, en};
    assign count = oe ? q : 4'bzzzz;
    assign carry = t3 & q[3];
endmodule

""" + bench("counter", "reg clk = 0, en = 0, clr = 0, oe = 1;\n    wire [3:0] count;\n    wire carry;", 2, 5,
                "counter dut(clk, en, clr, oe, count, carry);", "{en, clr}", "{count, carry}",
                '"%0d: C%b%b1 %b %b", n, en, clr, count, carry'))


def tenout_verilog():
    """tenout.pld as a Verilog model with a test bench that reads tenout.vec."""
    v = ["// tenout.pld as a Verilog model with a test bench that reads the vectors\n"
         "// of gen.py (tenout.vec: a9..a0 rst, then the expected y9..y0), clocks\n"
         "// each one, compares and writes what it saw. Written by gen.py.\n"
         "//   iverilog -o tenout.vvp tenout.v && vvp tenout.vvp +vec=tenout.vec +out=tenout.out\n",
         "module tenout(input clk, input [9:0] a, input rst, output [9:0] y);\n",
         f"    reg [{NREG - 1}:0] q = 0;\n"]
    v += [f"    wire a{i} = a[{i}];\n" for i in range(NIN)]
    v += [f"    wire y{NCOMB + i} = q[{i}];\n" for i in range(NREG)]
    for k, terms in enumerate(tenout_terms()):
        sop = " | ".join("(" + " & ".join(("" if p else "~") + x for x, p in t) + ")" for t in terms)
        v.append(f"    wire f{k} = {sop};\n")
    v.append("    always @(posedge clk)\n        q <= rst ? 0 : {" +
             ", ".join(f"f{NCOMB + i}" for i in reversed(range(NREG))) + "};\n")
    v.append("    assign y = {q, " + ", ".join(f"f{i}" for i in reversed(range(NCOMB))) + "};\n")
    v.append("endmodule\n\n")
    v.append(bench("tenout", "reg clk = 0, rst = 0;\n    reg [9:0] a = 0;\n    wire [9:0] y;", 11, 10,
                   "tenout dut(clk, a, rst, y);", "{a, rst}", "y", '"%0d: C%b%b %b", n, a, rst, y'))
    return "".join(v)


def tenout(n, rnd):
    outputs = tenout_terms()
    si = [HEADER.format(name="tenout", partno="TEN-0001", assembly="Bench board", location="U1"),
          "order: clk, " + ", ".join(f"a{i}" for i in range(NIN)) + ", rst, %2, " +
          ", ".join(f"y{i}" for i in range(NCOMB + NREG)) + ";\n\nvectors:\n"]
    vec = []
    state = {f"y{NCOMB + i}": 0 for i in range(NREG)}

    def value(terms, env):
        return int(any(all(env[v] == p for v, p in t) for t in terms))

    for i in range(n):
        a = rnd.getrandbits(NIN)
        rst = 1 if i == 0 or rnd.getrandbits(6) == 0 else 0
        env = {f"a{j}": (a >> j) & 1 for j in range(NIN)}
        env.update(state)
        nxt = {f"y{NCOMB + j}": 0 if rst else value(outputs[NCOMB + j], env) for j in range(NREG)}
        state = nxt
        env.update(state)
        ys = [value(outputs[j], env) for j in range(NCOMB)] + [state[f"y{NCOMB + j}"] for j in range(NREG)]
        bits = "".join(str((a >> j) & 1) for j in range(NIN))
        si.append("C " + " ".join(bits) + f" {rst}  " + " ".join("H" if y else "L" for y in ys) + "\n")
        vec.append(f"{bits[::-1]}{rst} {''.join(str(y) for y in reversed(ys))}\n")
    return "".join(si), "".join(vec)


def main():
    if len(sys.argv) == 2 and sys.argv[1] == "tenout.pld":
        sys.stdout.write(tenout_pld())
        return
    if len(sys.argv) == 2 and sys.argv[1] in ("counter.v", "tenout.v"):
        sys.stdout.write(counter_verilog() if sys.argv[1] == "counter.v" else tenout_verilog())
        return
    design, n, where = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    si, vec = {"counter": counter, "tenout": tenout}[design](n, random.Random(1))
    with open(f"{where}/{design}.si", "w", newline="\r\n") as f:
        f.write(si)
    with open(f"{where}/{design}.vec", "w") as f:
        f.write(vec)


if __name__ == "__main__":
    main()
