// Applies the vectors of $IN (one line of input bits each) to the model
// and writes each vector's outputs to $OUT, one line each. WIDE selects
// wide10, otherwise the counter (inputs en clr oe, clocked once a vector).
module bench_tb;
  reg [10:0] vec [0:`N-1];
  integer i, fd;
`ifdef WIDE
  reg [10:0] a;
  wire [9:0] y;
  wide10 dut(.a(a), .y(y));
  initial begin
    $readmemb(`IN, vec);
    fd = $fopen(`OUT, "w");
    for (i = 0; i < `N; i = i + 1) begin
      a = vec[i];
      #1 $fdisplay(fd, "%b", y);
    end
    $fclose(fd);
    $finish;
  end
`else
  reg clk = 0, en, clr, oe;
  wire [3:0] count;
  wire carry;
  counter dut(.clk(clk), .en(en), .clr(clr), .oe(oe), .count(count), .carry(carry));
  initial begin
    $readmemb(`IN, vec);
    fd = $fopen(`OUT, "w");
    for (i = 0; i < `N; i = i + 1) begin
      {en, clr, oe} = vec[i][2:0];
      #1 clk = 1;
      #1 clk = 0;
      #1 $fdisplay(fd, "%h %b", count, carry);
    end
    $fclose(fd);
    $finish;
  end
`endif
endmodule
