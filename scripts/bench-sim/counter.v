// The Verilog model of examples/counter.pld, written by hand: a 4-bit
// counter with count enable and synchronous clear, outputs enabled by oe,
// and the carry while every bit is 1 and counting.
module counter(input clk, input en, input clr, input oe, output [3:0] count, output carry);
  reg [3:0] q = 4'b0;
  always @(posedge clk) q <= clr ? 4'b0 : q + {3'b0, en};
  assign count = oe ? q : 4'bz;
  assign carry = en & (q == 4'hF);
endmodule
