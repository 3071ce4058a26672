// The lines bench's Go peer: what a user would write in Go instead of running ostrel-cli.
// Each line of argv[1] (LF or CR LF ends it), its MD5 in lower-case hex, one line each, to
// argv[2].
package main

import (
	"bufio"
	"crypto/md5"
	"encoding/hex"
	"os"
)

func main() {
	in, err := os.Open(os.Args[1])
	if err != nil {
		panic(err)
	}
	out, err := os.Create(os.Args[2])
	if err != nil {
		panic(err)
	}
	w := bufio.NewWriterSize(out, 1<<16)
	s := bufio.NewScanner(in)
	s.Buffer(make([]byte, 1<<16), 1<<20)
	var text [2*md5.Size + 1]byte
	text[2*md5.Size] = '\n'
	for s.Scan() {
		sum := md5.Sum(s.Bytes())
		hex.Encode(text[:], sum[:])
		w.Write(text[:])
	}
	if err := s.Err(); err != nil {
		panic(err)
	}
	if err := w.Flush(); err != nil {
		panic(err)
	}
	if err := out.Close(); err != nil {
		panic(err)
	}
}
