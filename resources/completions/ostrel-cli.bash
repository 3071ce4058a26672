# bash completion for ostrel-cli                                   -*- shell-script -*-
# Loaded on demand by bash-completion, whose helpers it uses.

_ostrel_cli() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -o | --output)
      _filedir
      return
      ;;
    -a | --algorithm)
      COMPREPLY=($(compgen -W 'md5 sha1 sha256 sha384 sha512 sha224 sha512-224 sha512-256
        sha3-224 sha3-256 sha3-384 sha3-512 keccak256 blake2b blake2s md4 ntlm ripemd160
        md5crypt sha256crypt sha512crypt bcrypt scrypt yescrypt descrypt argon2id argon2i argon2d
        pbkdf2-sha1 pbkdf2-sha256 pbkdf2-sha512 django-pbkdf2-sha256 phpass mysql41' -- "$cur"))
      return
      ;;
    -t | --salt-type)
      COMPREPLY=($(compgen -W '0 1 2 3 4 5 6' -- "$cur"))
      return
      ;;
    --line-ending)
      COMPREPLY=($(compgen -W 'lf crlf' -- "$cur"))
      return
      ;;
    --hmac-key-file)
      _filedir
      return
      ;;
    --hmac-key-env)
      COMPREPLY=($(compgen -v -- "$cur"))
      return
      ;;
    --digest-encoding)
      COMPREPLY=($(compgen -W 'hex HEX base64 base64url' -- "$cur"))
      return
      ;;
    --profile)
      COMPREPLY=($(compgen -W 'google google-ec meta tiktok snap x uid2' -- "$cur"))
      _filedir profile
      return
      ;;
    --invalid)
      COMPREPLY=($(compgen -W 'keep empty error' -- "$cur"))
      return
      ;;
    --report | --manifest)
      _filedir
      return
      ;;
    -s | --salt | -n | --salt-length | -d | --delimiter | -j | --threads | --encoding | --columns | --region | --cost | --argon2-memory | --argon2-lanes)
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-o --output -a --algorithm -s --salt -t --salt-type
      -r --random-salt -n --salt-length -l --lower -S --out-source -d --delimiter
      --append --bom --line-ending -j --threads -q --quiet -h --help --version
      --normalize-trim --normalize-lower --normalize-nfc --normalize-email --hash-first
      --hex-input --hex-input= --hex-output --raw --encoding --list-algorithms
      --hmac-key-file --hmac-key-env --cost --argon2-memory --argon2-lanes --verify --digest-encoding
      --csv --no-header --columns --profile --region --invalid --rehash --report --manifest' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  _filedir
} &&
  complete -F _ostrel_cli ostrel-cli
