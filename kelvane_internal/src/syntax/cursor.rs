//! The cursor over one level of token trees, and the split of a token run at its top-level commas.
//!
//! Angle brackets are no groups: a comma between `<` and `>` belongs to generic arguments,
//! so splitting counts their depth outside groups, minding that the `>` of `->` and `=>`
//! closes nothing.

use std::borrow::Cow;

use super::error::{Error, Result};
use super::tokens::{
    is_keyword, is_punct, Delimiter, Group, Ident, Punct, Spacing, Span, TokenTree,
};

/// A position in a run of token trees, with the span to report when the run ends too early.
#[derive(Clone, Copy)]
pub(crate) struct Cursor<'a> {
    tokens: &'a [TokenTree],
    end: Span,
}

impl<'a> Cursor<'a> {
    /// A cursor at the start of `tokens`, which a group spanning `end` closes.
    pub(crate) fn new(tokens: &'a [TokenTree], end: Span) -> Self {
        Self { tokens, end }
    }

    /// The token trees not read yet.
    pub(crate) fn rest(&self) -> &'a [TokenTree] {
        self.tokens
    }

    pub(crate) fn is_empty(&self) -> bool {
        self.tokens.is_empty()
    }

    /// The next token tree, not read.
    pub(crate) fn peek(&self) -> Option<&'a TokenTree> {
        self.tokens.first()
    }

    /// The token tree `n` places ahead, not read.
    pub(crate) fn peek_nth(&self, n: usize) -> Option<&'a TokenTree> {
        self.tokens.get(n)
    }

    /// Reads the next token tree.
    pub(crate) fn next(&mut self) -> Option<&'a TokenTree> {
        let (first, rest) = self.tokens.split_first()?;
        self.tokens = rest;
        Some(first)
    }

    /// Reads `count` token trees.
    pub(crate) fn advance(&mut self, count: usize) -> &'a [TokenTree] {
        let (read, rest) = self.tokens.split_at(count.min(self.tokens.len()));
        self.tokens = rest;
        read
    }

    /// An error at the next token, or at the end of the run.
    pub(crate) fn error(&self, message: &str) -> Error {
        match self.peek() {
            Some(token) => Error::new(token.span(), message),
            None => Error::new(self.end, format!("unexpected end of input, {message}")),
        }
    }

    pub(crate) fn peek_keyword(&self, keyword: &str) -> bool {
        is_keyword(self.peek(), keyword)
    }

    /// Reads the keyword `keyword`, if it is next.
    pub(crate) fn eat_keyword(&mut self, keyword: &str) -> Option<&'a Ident> {
        match self.peek() {
            Some(TokenTree::Ident(ident)) if is_keyword(self.peek(), keyword) => {
                self.next();
                Some(ident)
            }
            _ => None,
        }
    }

    pub(crate) fn peek_punct(&self, ch: char) -> bool {
        is_punct(self.peek(), ch)
    }

    /// Reads the punctuation `ch`, if it is next.
    pub(crate) fn eat_punct(&mut self, ch: char) -> Option<&'a Punct> {
        match self.peek() {
            Some(TokenTree::Punct(punct)) if punct.as_char() == ch => {
                self.next();
                Some(punct)
            }
            _ => None,
        }
    }

    /// Whether a `::` is next.
    pub(crate) fn peek_path_sep(&self) -> bool {
        starts_path_sep(self.tokens)
    }

    /// Whether a lone `=` is next, not the start of `==` or `=>`.
    pub(crate) fn peek_eq(&self) -> bool {
        starts_lone_eq(self.tokens)
    }

    /// Reads the group with `delimiter`, if it is next.
    pub(crate) fn eat_group(&mut self, delimiter: Delimiter) -> Option<&'a Group> {
        match self.peek() {
            Some(TokenTree::Group(group)) if group.delimiter() == delimiter => {
                self.next();
                Some(group)
            }
            _ => None,
        }
    }

    /// Reads a block, as `block` does.
    pub(crate) fn eat_block(&mut self) -> Option<Group> {
        let group = block(self.peek())?;
        self.next();
        Some(group)
    }

    /// Reads an identifier, keyword or not.
    pub(crate) fn eat_ident(&mut self) -> Option<&'a Ident> {
        match self.peek() {
            Some(TokenTree::Ident(ident)) => {
                self.next();
                Some(ident)
            }
            _ => None,
        }
    }

    /// Reads an identifier that is not a keyword, failing with the wording of the Rust parser.
    pub(crate) fn expect_ident(&mut self) -> Result<&'a Ident> {
        match self.peek() {
            Some(TokenTree::Ident(ident)) if is_keyword_text(&ident.to_string()) => {
                Err(Error::new(
                    ident.span(),
                    format!("expected identifier, found keyword `{ident}`"),
                ))
            }
            Some(TokenTree::Ident(ident)) => {
                self.next();
                Ok(ident)
            }
            _ => Err(self.error("expected identifier")),
        }
    }

    /// Reads the punctuation `ch`, failing with "expected `ch`".
    pub(crate) fn expect_punct(&mut self, ch: char) -> Result<&'a Punct> {
        let error = self.error(&format!("expected `{ch}`"));
        self.eat_punct(ch).ok_or(error)
    }

    /// Reads the token trees before the first top-level one for which `stop` holds, at angle
    /// depth zero; `stop` sees the remaining trees. A macro call is read whole: the braces of
    /// `m! { ... }` in a type are no block.
    pub(crate) fn until(&mut self, stop: &dyn Fn(&[TokenTree]) -> bool) -> &'a [TokenTree] {
        let mut depth = AngleDepth::default();
        let mut index = 0;
        while index < self.tokens.len() {
            if depth.is_zero() && stop(&self.tokens[index..]) {
                break;
            }
            if starts_macro_call(&self.tokens[index..]) {
                index += 3;
                continue;
            }
            let previous = index.checked_sub(1).map(|previous| &self.tokens[previous]);
            depth.step(previous, &self.tokens[index]);
            index += 1;
        }
        self.advance(index)
    }
}

/// The braces of a block at `token`, also out of the group without delimiters that a
/// `$body:block` fragment arrives in.
pub(crate) fn block(token: Option<&TokenTree>) -> Option<Group> {
    match token? {
        TokenTree::Group(group) if group.delimiter() == Delimiter::Brace => Some(group.clone()),
        TokenTree::Group(group) if group.delimiter() == Delimiter::None => match group.trees() {
            [brace @ TokenTree::Group(_)] => block(Some(brace)),
            _ => None,
        },
        _ => None,
    }
}

/// Whether `tokens` start with `::`.
pub(crate) fn starts_path_sep(tokens: &[TokenTree]) -> bool {
    matches!(tokens, [TokenTree::Punct(first), TokenTree::Punct(second), ..]
        if first.as_char() == ':' && first.spacing() == Spacing::Joint && second.as_char() == ':')
}

/// Whether `tokens` start with a macro call: a name, `!` and a delimited group.
pub(crate) fn starts_macro_call(tokens: &[TokenTree]) -> bool {
    matches!(tokens, [TokenTree::Ident(_), TokenTree::Punct(bang), TokenTree::Group(group), ..]
        if bang.as_char() == '!' && group.delimiter() != Delimiter::None)
}

/// Whether `tokens` start with a lone `=`, not the start of `==` or `=>`.
pub(crate) fn starts_lone_eq(tokens: &[TokenTree]) -> bool {
    match tokens {
        [TokenTree::Punct(eq), rest @ ..] if eq.as_char() == '=' => {
            eq.spacing() == Spacing::Alone
                || !matches!(rest.first(), Some(TokenTree::Punct(next)) if matches!(next.as_char(), '=' | '>'))
        }
        _ => false,
    }
}

/// The depth of angle brackets in a run of tokens read so far.
#[derive(Default)]
pub(crate) struct AngleDepth(usize);

impl AngleDepth {
    pub(crate) fn is_zero(&self) -> bool {
        self.0 == 0
    }

    /// Counts `token`, which follows `previous`: `<` opens, `>` closes unless it ends `->`
    /// or `=>`.
    pub(crate) fn step(&mut self, previous: Option<&TokenTree>, token: &TokenTree) {
        let TokenTree::Punct(punct) = token else {
            return;
        };
        match punct.as_char() {
            '<' => self.0 += 1,
            '>' if !previous.is_some_and(is_arrow_head) => self.0 = self.0.saturating_sub(1),
            _ => {}
        }
    }
}

/// Whether `previous` joins a following `>` into `->` or `=>`.
pub(crate) fn is_arrow_head(previous: &TokenTree) -> bool {
    matches!(previous, TokenTree::Punct(punct)
        if matches!(punct.as_char(), '-' | '=') && punct.spacing() == Spacing::Joint)
}

/// `tokens` split at their top-level commas (angle depth zero): each piece with the comma
/// that ends it. A trailing comma ends the last piece; no empty piece follows it.
pub(crate) fn split_commas(tokens: &[TokenTree]) -> Vec<(&[TokenTree], Option<&Punct>)> {
    let mut pieces = Vec::new();
    let mut cursor = Cursor::new(tokens, Span::call_site());
    while !cursor.is_empty() {
        let piece = cursor.until(&|rest| is_punct(rest.first(), ','));
        let comma = cursor.eat_punct(',');
        pieces.push((piece, comma));
    }
    pieces
}

/// Whether an expression that reaches `ident` has an operand there: a name, a keyword that
/// stands for a value or a path (`self`, `true`, `crate`) or the `await` of `x.await`.
pub(crate) fn ends_operand(ident: &Ident) -> bool {
    let text = ident.to_string();
    !is_keyword_text(&text)
        || matches!(
            text.as_str(),
            "Self" | "self" | "super" | "crate" | "true" | "false" | "await"
        )
}

/// Whether `text` is a keyword that the Rust parser does not take for an identifier.
pub(crate) fn is_keyword_text(text: &str) -> bool {
    matches!(
        text,
        "_" | "abstract"
            | "as"
            | "async"
            | "await"
            | "become"
            | "box"
            | "break"
            | "const"
            | "continue"
            | "crate"
            | "do"
            | "dyn"
            | "else"
            | "enum"
            | "extern"
            | "false"
            | "final"
            | "fn"
            | "for"
            | "if"
            | "impl"
            | "in"
            | "let"
            | "loop"
            | "macro"
            | "match"
            | "mod"
            | "move"
            | "mut"
            | "override"
            | "priv"
            | "pub"
            | "ref"
            | "return"
            | "Self"
            | "self"
            | "static"
            | "struct"
            | "super"
            | "trait"
            | "true"
            | "try"
            | "type"
            | "typeof"
            | "unsafe"
            | "unsized"
            | "use"
            | "virtual"
            | "where"
            | "while"
            | "yield"
    )
}

/// The trees of `trees`, with every group without delimiters opened up, as the Rust parser
/// reads through the groups that a `macro_rules!` fragment arrives in; borrowed when there is
/// none.
pub(crate) fn flatten_none(trees: &[TokenTree]) -> Cow<'_, [TokenTree]> {
    if !trees.iter().any(is_none_group) {
        return Cow::Borrowed(trees);
    }
    let mut flat = Vec::new();
    push_flattened(trees, &mut flat);
    Cow::Owned(flat)
}

fn is_none_group(token: &TokenTree) -> bool {
    matches!(token, TokenTree::Group(group) if group.delimiter() == Delimiter::None)
}

fn push_flattened(trees: &[TokenTree], flat: &mut Vec<TokenTree>) {
    for token in trees {
        match token {
            TokenTree::Group(group) if group.delimiter() == Delimiter::None => {
                push_flattened(group.trees(), flat);
            }
            token => flat.push(token.clone()),
        }
    }
}
